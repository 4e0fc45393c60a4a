package p;

public class Counter {
    private int count;
    private byte flags;
    private char letter;
    private Plain inner;
    public Plain[][] items;
    public int[][] cells;

    public Counter() {
    }
}
