package p;

public class Defaults {
    public int limit = 10;
    public String label;
    public Plain plain;
}
