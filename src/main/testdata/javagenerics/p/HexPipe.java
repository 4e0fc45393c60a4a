package p;

public class HexPipe extends Pipe<String, Hex, HexPipe> {

    @Override
    protected Hex newCoder() {
        return new Hex();
    }

    @Override
    public String get() {
        return "hex" + getSize();
    }

    public static int clamp(final int x) {
        return x > 100 ? 100 : x;
    }
}
