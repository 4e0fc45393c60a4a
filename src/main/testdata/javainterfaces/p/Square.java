package p;

public final class Square implements Figure {
    @Override
    public int sides() {
        return 4;
    }

    public static int count() {
        Figure f = new Square();
        return f.sides();
    }

    public static int twice(Square q) {
        Figure f = q;
        return f.sides() * 2;
    }
}
