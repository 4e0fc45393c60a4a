package p;

public class Shorty {
    private Shorty(short s) {
        if (s != 3) {
            throw new IllegalStateException("short " + s);
        }
    }
}
