package p;

// A stream-like class whose type variables refer to each other, with a
// builder that gives itself back as its own type variable.
public class Relay<C extends Relay.Codec, T extends Relay<C, T, B>, B extends Relay.Builder<T, C, B>> {
    public static class Codec {
        int width;

        public boolean isWide() {
            return width > 8;
        }
    }

    public abstract static class Builder<T, C extends Codec, B extends Builder<T, C, B>> {
        int size;

        @SuppressWarnings("unchecked")
        B asThis() {
            return (B) this;
        }

        public B setSize(final int size) {
            this.size = size < 0 ? 0 : size;
            return asThis();
        }

        public int getSize() {
            return size;
        }
    }

    static int widthOf(final Codec codec) {
        return codec.width;
    }

    private final C codec;
    private int pending;

    public Relay(final C codec, final int pending) {
        this.codec = codec;
        this.pending = pending;
    }

    public int available() {
        return pending > 0 ? 1 : 0;
    }

    public boolean wide() {
        return codec.isWide() && pending > 0;
    }

    public int width() {
        return widthOf(codec) + pending;
    }

    public static int clamp(final int x) {
        return x < 0 ? 0 : x > 10 ? 10 : x;
    }
}
