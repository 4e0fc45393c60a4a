package p;

public class Mini {
    public int sum;

    public Mini(Plain o) {
        throw new IllegalStateException("the constructor of ints is meant");
    }

    public Mini(int a, int b, int c) {
        sum = a + b + c;
    }
}
