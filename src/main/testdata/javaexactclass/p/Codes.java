package p;

import java.util.Arrays;

// Buffers of an abstract class whose shared method calls an abstract one:
// a buffer made here is of its class exactly, so its own override runs.
public class Codes {
    private abstract static class Buffer {
        protected final char[] data;
        protected int length;

        protected Buffer(final int size) {
            this.data = new char[size];
            this.length = 0;
        }

        protected abstract char[] copyData(int start, int length);

        boolean isEmpty() {
            return length == 0;
        }

        @Override
        public String toString() {
            return new String(copyData(0, length));
        }
    }

    private static final class Output extends Buffer {
        Output(final int size) {
            super(size);
        }

        @Override
        protected char[] copyData(final int start, final int length) {
            return Arrays.copyOfRange(data, start, length);
        }

        void put(final char c) {
            data[length] = c;
            length++;
        }
    }

    private static class Reversed extends Buffer {
        Reversed(final int size) {
            super(size);
        }

        @Override
        protected char[] copyData(final int start, final int length) {
            final char[] out = new char[length];
            for (int i = 0; i < length; i++) {
                out[i] = data[length - 1 - i];
            }
            return out;
        }

        void put(final char c) {
            data[length++] = c;
        }
    }

    public static String code(final String text) {
        final Output out = new Output(text.length());
        for (int i = 0; i < text.length(); i++) {
            final char c = text.charAt(i);
            if (c >= 'a' && c <= 'z') {
                out.put((char) (c - 32));
            } else if (c >= '0' && c <= '9') {
                out.put('#');
            }
        }
        return out.isEmpty() ? "none" : out.toString();
    }

    public static String reversed(final String text) {
        final Reversed out = new Reversed(text.length());
        for (int i = 0; i < text.length(); i++) {
            out.put(text.charAt(i));
        }
        return out.toString();
    }

    static class Shape {
        int sides() {
            return 0;
        }

        String name() {
            return sides() > 3 ? "polygon" : "other";
        }
    }

    static final class Square extends Shape {
        @Override
        int sides() {
            return 4;
        }
    }

    public static String square(final boolean named) {
        final Shape s = new Square();
        return named ? s.name() : "sides " + s.sides();
    }

    public static int twice(final int x) {
        return x > 100 ? 200 : x + 1;
    }
}
