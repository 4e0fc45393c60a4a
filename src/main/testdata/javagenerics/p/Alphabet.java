package p;

// A generic builder whose setters write its fields and give it back: run on
// the builder's part, their writes land in the builder itself.
public abstract class Alphabet {

    public abstract static class Base<T, B extends Base<T, B>> {
        private int size = 1;
        private byte[] table;
        private byte[] decode;

        @SuppressWarnings("unchecked")
        B asThis() {
            return (B) this;
        }

        int getSize() {
            return size;
        }

        byte[] getTable() {
            return table;
        }

        byte[] getDecode() {
            return decode;
        }

        B setDecodeRaw(final byte[] decode) {
            this.decode = decode;
            return asThis();
        }

        public B setSize(final int size) {
            this.size = size;
            return asThis();
        }

        public B setTable(final byte... table) {
            this.table = table;
            return asThis();
        }

        public abstract T get();
    }

    protected final int size;

    protected Alphabet(final Base<?, ?> builder) {
        this.size = builder.getSize();
    }
}
