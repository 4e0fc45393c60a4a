package p;

public class Base {
    public int f;
    private int hidden;

    public int hidden() {
        return hidden;
    }
}
