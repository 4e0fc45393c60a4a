package p;

import java.util.function.Supplier;

public abstract class Streams<T, C extends Coder, B extends Streams<T, C, B>> implements Supplier<T> {

    private C coder;

    public Streams() {
        coder = newCoder();
    }

    @SuppressWarnings("unchecked")
    B asThis() {
        return (B) this;
    }

    protected C getCoder() {
        return coder;
    }

    protected abstract C newCoder();

    public B setCoder(final C coder) {
        this.coder = coder != null ? coder : newCoder();
        return asThis();
    }

    public static int step(final int x) {
        return x % 2 == 0 ? x / 2 : x;
    }
}
