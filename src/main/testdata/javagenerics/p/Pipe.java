package p;

// A generic abstract class between the generic root and the concrete
// builder: its arguments are passed on to Streams.
public abstract class Pipe<T, C extends Coder, B extends Pipe<T, C, B>> extends Streams<T, C, B> {

    private int size = 8;

    public int getSize() {
        return size;
    }

    public B setSize(final int size) {
        if (size <= 0) {
            throw new IllegalArgumentException("size");
        }
        this.size = size;
        return asThis();
    }

    public int padded(final int n) {
        return n < size ? size : n;
    }
}
