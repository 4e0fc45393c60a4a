package p;
// A call that passes a value typed by a type variable where the method
// takes its bound.

public class Wrap<C extends Wrap.Base> {
    public static class Base {
        int n;
    }

    static int size(final Base b) {
        return b.n;
    }

    private final C base;

    public Wrap(final C base) {
        this.base = base;
    }

    public int size() {
        return size(base);
    }

    public static int half(final int x) {
        return x < 0 ? 0 : x / 2;
    }
}
