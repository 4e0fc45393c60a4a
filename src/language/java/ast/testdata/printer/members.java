package p;

public abstract class Members<K, V extends Comparable<V>> extends Base implements b.Z, a.Y {
    private static final int LIMIT = 3;
    int a = 1, b;
    @Deprecated(since = "9", forRemoval = true)
    protected transient java.util.Map<K, V> map;

    @Test
    public void test() {
    }

    abstract int size();

    public static void m() { System.out.println("x"); }

    void read() throws java.lang.Exception, java.io.IOException {}

    public final <T extends Comparable<T> & java.io.Serializable> T max(T[] values, final String... rest) { return values[0]; }

    Members(int x) { super(x, null); }

    Members() { this(0); }

    interface Listener extends b.Second, a.First {
        void changed(java.util.List<? super Integer> values);
    }
}
