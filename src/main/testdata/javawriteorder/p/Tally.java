package p;

// Writes into an object whose value or index writes other fields of the
// same object first.
public class Tally {
    private int last;
    private int count;
    private final int[] seen = new int[4];

    private int next(final int x) {
        count++;
        return x & 7;
    }

    public static int stored(final int x) {
        final Tally t = new Tally();
        t.last = t.next(x);
        return t.count * 100 + t.last;
    }

    public static int appended(final int x) {
        final Tally t = new Tally();
        t.seen[t.count++] = x;
        t.seen[t.count++] = x ^ 1;
        return t.count * 100 + t.seen[1];
    }

    public static int sign(final int x) {
        return x < 0 ? -1 : 1;
    }
}
