package p;

public class Secret {
    private Secret(int n, Plain o) {
        if (n != 5 || o != null) {
            throw new IllegalStateException("secret " + n);
        }
    }
}
