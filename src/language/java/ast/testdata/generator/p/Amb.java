package p;

public class Amb {
    public Amb(Plain p) {
    }

    public Amb(Bean b) {
    }
}
