package p;

public class Guarded {
    private final String name;
    public int count;

    public Guarded(String name, int count) {
        if (name == null) {
            throw new IllegalArgumentException("name");
        }
        this.name = name;
        this.count = count;
    }

    public String getName() {
        return name;
    }
}
