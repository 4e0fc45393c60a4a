package p;

public class Tape {

    private abstract static class Buffer {
        protected final char[] data;
        protected int length;

        protected Buffer(final char[] data) {
            this.data = data;
            this.length = data.length;
        }

        protected Buffer(final int size) {
            this.data = new char[size];
            this.length = 0;
        }

        boolean isEmpty() {
            return length() == 0;
        }

        int length() {
            return length;
        }
    }

    private final class Input extends Buffer {
        Input(final char[] data) {
            super(data);
        }

        char next() {
            return data[data.length - length];
        }

        char take() {
            final char c = next();
            length--;
            return c;
        }
    }

    private final class Output extends Buffer {
        Output(final int size) {
            super(size);
        }

        void put(final char c) {
            if (c != '-') {
                data[length] = c;
                length++;
            }
        }

        String text() {
            return new String(data, 0, length);
        }
    }

    public String digits(final String s) {
        if (s == null) {
            return null;
        }
        final Input in = new Input(s.toCharArray());
        final Output out = new Output(in.length());
        while (!in.isEmpty()) {
            final char c = in.take();
            if (c >= '0' && c <= '9') {
                out.put(c);
            } else if (c == ' ') {
                out.put('-');
            } else {
                out.put('x');
            }
        }
        return out.text();
    }

    public static int sign(final int x) {
        if (x < 0) {
            return -1;
        }
        if (x > 0) {
            return 1;
        }
        return 0;
    }
}
