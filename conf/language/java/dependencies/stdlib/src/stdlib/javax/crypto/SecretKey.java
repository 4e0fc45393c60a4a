package javax.crypto;

import java.security.Key;

// A key of a symmetric algorithm (the JDK's interface also extends
// Destroyable, whose default methods the model leaves out).
public interface SecretKey extends Key {
}
