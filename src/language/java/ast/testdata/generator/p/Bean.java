package p;

public class Bean {
    private int size;
    private String name;
    private Plain inner;

    public Bean() {
    }

    public void setSize(int size) {
        this.size = size;
    }

    public void setName(String name) {
        this.name = name;
    }

    public void setInner(Plain inner) {
        this.inner = inner;
    }

    public int size() {
        return size;
    }
}
