package p;

import java.util.function.Supplier;

public abstract class Coder {

    public abstract static class AbstractBuilder<T, B extends AbstractBuilder<T, B>> implements Supplier<T> {
        private int width = 4;

        @SuppressWarnings("unchecked")
        B asThis() {
            return (B) this;
        }

        int getWidth() {
            return width;
        }

        public B setWidth(final int width) {
            this.width = width;
            return asThis();
        }
    }

    static class Context {
        int pos;

        @Override
        public String toString() {
            return getClass().getSimpleName() + pos;
        }

        String name() {
            return this.getClass().getName();
        }

        int advance(final int n) {
            return n > 0 ? pos + n : pos;
        }
    }

    protected final int width;

    protected Coder(final AbstractBuilder<?, ?> builder) {
        this.width = builder.getWidth();
    }

    public static int step(final int x) {
        return x > 10 ? x - 10 : x + 1;
    }
}
