package p;

// Overrides among the private classes of a class: the members of a private
// class are as private as the class in the model, yet Java overrides them.
public class Pick {
    private static class Base {
        int f() {
            return 1;
        }
    }

    private static class Sub extends Base {
        @Override
        int f() {
            return 2;
        }
    }

    private static class Made {
        int v;

        Made() {
            v = start();
        }

        int start() {
            return 1;
        }
    }

    private static final class Later extends Made {
        @Override
        int start() {
            return 7;
        }
    }

    public static int pick(final boolean b) {
        final Base x = b ? new Sub() : new Base();
        return x.f();
    }

    public static int made(final boolean b) {
        final Made m = b ? new Later() : new Made();
        return m.v;
    }

    public static int twice(final int x) {
        return x > 100 ? 200 : x + 1;
    }
}
