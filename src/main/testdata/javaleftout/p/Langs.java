package p;

// An anonymous class created by a static field's initializer: its methods
// use this, and the class's static initialisation runs for every method.
public class Langs {
    public interface Set {
        Set restrict(Set other);

        boolean empty();
    }

    public static final Set NONE = new Set() {
        @Override
        public Set restrict(final Set other) {
            return this;
        }

        @Override
        public boolean empty() {
            return true;
        }
    };

    public static boolean isNone(final Set s) {
        return s == NONE;
    }

    public static int clamp(final int x) {
        return x > 10 ? 10 : x;
    }
}
