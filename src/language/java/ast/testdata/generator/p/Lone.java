package p;

public class Lone {
    private Lone(Plain o) {
    }
}
