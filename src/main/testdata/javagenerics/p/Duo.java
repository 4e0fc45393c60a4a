package p;

public class Duo extends Alphabet {

    public static class Maker extends Base<Duo, Maker> {

        public Maker() {
            setSize(2);
        }

        @Override
        public Duo get() {
            return new Duo(this);
        }

        @Override
        public Maker setTable(final byte... table) {
            final byte[] t = table != null ? table : LOWER;
            super.setDecodeRaw(t);
            return super.setTable(t);
        }

        public Maker setLower(final boolean lower) {
            return setTable(lower ? LOWER : UPPER);
        }

        public int sizeAfter(final int n) {
            setSize(n);
            return getSize() + 1;
        }
    }

    private static final byte[] LOWER = { 'a', 'b' };
    private static final byte[] UPPER = { 'A', 'B' };

    private Duo(final Maker builder) {
        super(builder);
    }

    public Duo(final int n) {
        this(new Maker().setSize(n > 3 ? 3 : n));
    }

    public static int twice(final int x) {
        return x > 5 ? x * 2 : x;
    }
}
