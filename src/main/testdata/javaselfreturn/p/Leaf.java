package p;

public class Leaf extends Middle<String, Leaf> {
    public int twice(final int x) {
        return x > 100 ? 200 : x + 1;
    }
}
