package p;

public class Plain {
    public int x;

    public Plain() {
    }
}
