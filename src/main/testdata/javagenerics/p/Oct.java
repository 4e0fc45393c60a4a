package p;

// Its builder overrides a getter that the parent's constructor calls through
// AbstractBuilder<?, ?>: Java runs the override (width 8).
public class Oct extends Coder {

    public static class Builder extends AbstractBuilder<Oct, Builder> {

        public Builder() {
            super(null);
        }

        @Override
        int getWidth() {
            return 8;
        }

        @Override
        public Oct get() {
            return new Oct(this);
        }
    }

    public Oct() {
        this(new Builder());
    }

    private Oct(final Builder builder) {
        super(builder);
    }

    public int width() {
        return width;
    }
}
