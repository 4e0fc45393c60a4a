package p;

public class Fields {
    public int b;
    public int a;
    public String c;
    public final int fixed = 7;
}
