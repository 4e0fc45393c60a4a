package p;

import java.util.ArrayList;
import java.util.List;

public class Choice {

    static class Shape {
        int sides() {
            return 0;
        }
    }

    static class Square extends Shape {
        @Override
        int sides() {
            return 4;
        }
    }

    static class Triangle extends Shape {
        @Override
        int sides() {
            return 3;
        }
    }

    static int sidesOf(final boolean square) {
        final Shape s = square ? new Square() : new Triangle();
        return s.sides();
    }

    static int orSquare(final Shape given) {
        final Shape s = given != null ? given : new Square();
        return s.sides();
    }

    static int count(final boolean fresh, final List<Integer> given) {
        final List<Integer> xs = fresh ? new ArrayList<>() : given;
        return xs.size();
    }

    public static int step(final int x) {
        return x > 3 ? 3 : x;
    }
}
