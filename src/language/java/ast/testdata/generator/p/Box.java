package p;

public class Box<T> {
    public T item;
    public int n;

    public Box() {
    }
}
