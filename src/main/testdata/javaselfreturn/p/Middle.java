package p;

public abstract class Middle<T, B extends Middle<T, B>> extends Base<T, B> {
    private String name;

    public B setName(final String name) {
        this.name = name == null ? "none" : name;
        return asThis();
    }

    public String getName() {
        return name;
    }
}
