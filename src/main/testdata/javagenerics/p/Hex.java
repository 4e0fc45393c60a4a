package p;

public class Hex extends Coder {

    public static class Builder extends AbstractBuilder<Hex, Builder> {
        public Builder() {
        }

        @Override
        public Hex get() {
            return new Hex(this);
        }
    }

    public static Builder builder() {
        return new Builder();
    }

    public Hex() {
        this(builder());
    }

    public Hex(final int width) {
        this(builder().setWidth(width));
    }

    private Hex(final Builder builder) {
        super(builder);
    }

    public int digits(final int bytes) {
        if (bytes < 0) {
            throw new IllegalArgumentException("negative");
        }
        return bytes * 2 + width;
    }

    public static int half(final int x) {
        return x < 0 ? -x / 2 : x / 2;
    }
}
