package p;

public abstract class Base<T, B extends Base<T, B>> {
    private int size;

    @SuppressWarnings("unchecked")
    B asThis() {
        return (B) this;
    }

    public B setSize(final int size) {
        this.size = size;
        return asThis();
    }

    public int getSize() {
        return size;
    }
}
