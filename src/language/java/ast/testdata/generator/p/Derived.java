package p;

public class Derived extends Base {
    public int f;
}
