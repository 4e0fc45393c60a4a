package p;

import java.util.ArrayList;
import java.util.List;

public class Choice {

    static class Shape {
        final int sides;

        Shape(final int sides) {
            this.sides = sides;
        }
    }

    static class Square extends Shape {
        Square() {
            super(4);
        }
    }

    static class Triangle extends Shape {
        Triangle() {
            super(3);
        }
    }

    static int sidesOf(final boolean square) {
        final Shape s = square ? new Square() : new Triangle();
        return s.sides;
    }

    static int orSquare(final Shape given) {
        final Shape s = given != null ? given : new Square();
        return s.sides + 1;
    }

    static boolean fresh(final boolean fresh) {
        final List<Integer> none = new ArrayList<>();
        final List<Integer> xs = fresh ? new ArrayList<>() : none;
        return xs != none;
    }

    public static int step(final int x) {
        return x > 3 ? 3 : x;
    }
}
