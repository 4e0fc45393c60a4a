package p;

public class Bean {
    private int size;
    private String name;

    public Bean() {
    }

    public void setSize(int size) {
        this.size = size;
    }

    public void setName(String name) {
        this.name = name;
    }

    public int size() {
        return size;
    }
}
