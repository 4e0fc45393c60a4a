package p;

import java.util.function.Supplier;

public abstract class Coder {

    public abstract static class AbstractBuilder<T, B extends AbstractBuilder<T, B>> implements Supplier<T> {
        private int width = 4;
        private int pad = 1;
        private byte[] table;

        AbstractBuilder(final byte[] defaultTable) {
            this.table = defaultTable;
        }

        @SuppressWarnings("unchecked")
        B asThis() {
            return (B) this;
        }

        int getWidth() {
            return width;
        }

        int getPad() {
            return pad;
        }

        byte[] getTable() {
            return table;
        }

        public B setWidth(final int width) {
            this.width = Math.max(0, width);
            return asThis();
        }

        public B setPad(final int pad) {
            this.pad = pad;
            return asThis();
        }

        public B setTable(final byte... table) {
            this.table = table;
            return asThis();
        }

        public B check() {
            if (width > 64) {
                throw new IllegalStateException("wide");
            }
            return asThis();
        }

        // Lets this out: compared.
        public boolean sameAs(final Object other) {
            return asThis() == other;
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
    protected final int pad;

    protected Coder(final AbstractBuilder<?, ?> builder) {
        this.width = builder.getWidth();
        this.pad = builder.getPad();
    }

    public static int step(final int x) {
        return x > 10 ? x - 10 : x + 1;
    }
}
