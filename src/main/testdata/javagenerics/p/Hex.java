package p;

public class Hex extends Coder {

    public static class Builder extends AbstractBuilder<Hex, Builder> {

        public Builder() {
            super(null);
            setTable(TABLE);
            setWidth(2);
        }

        @Override
        public Hex get() {
            return new Hex(this);
        }

        @Override
        public Builder setTable(final byte... table) {
            final byte[] t = table != null ? table : TABLE;
            return super.setTable(t);
        }

        public Builder setWide(final boolean wide) {
            return setWidth(wide ? 4 : 2);
        }

        public int checkedWidth() {
            return check().getWidth() + 1;
        }

        public boolean widthKnown() {
            return sameAs(this);
        }
    }

    private static final byte[] TABLE = { '0', '1' };

    public static Builder builder() {
        return new Builder();
    }

    public Hex() {
        this(builder());
    }

    public Hex(final int pad) {
        this(builder().setPad(pad).setWide(pad > 3));
    }

    private Hex(final Builder builder) {
        super(builder);
    }

    public int digits(final int bytes) {
        if (bytes < 0) {
            throw new IllegalArgumentException("negative");
        }
        return bytes * width + pad;
    }

    public static int half(final int x) {
        return x < 0 ? -x / 2 : x / 2;
    }
}
