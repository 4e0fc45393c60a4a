package p;

// Keeps the interface's default.
public final class Blob implements Figure {
    public static int count() {
        Figure f = new Blob();
        return f.sides() + 1;
    }
}
