package p;

import java.io.FilterOutputStream;
import java.io.OutputStream;
// A stream class whose type variables refer to each other (T extends
// Flow<C, T, B>).

public class Flow<C extends Flow.Codec, T extends Flow<C, T, B>, B extends Flow.Builder<T, C, B>> extends FilterOutputStream {
    public static class Codec {
        int k;
    }

    public abstract static class Builder<T, C extends Codec, B extends Builder<T, C, B>> {
        C codec;
        OutputStream out;
        boolean encode;

        public C getCodec() {
            return codec;
        }

        public boolean getEncode() {
            return encode;
        }

        public OutputStream getOut() {
            return out;
        }
    }

    private final boolean doEncode;
    private final C codec;
    private final byte[] single = new byte[1];

    protected Flow(final Builder<T, C, B> builder) {
        super(builder.getOut());
        this.codec = builder.getCodec();
        this.doEncode = builder.getEncode();
    }

    public Flow(final OutputStream out, final C codec, final boolean doEncode) {
        super(out);
        this.codec = codec;
        this.doEncode = doEncode;
    }

    public static int twice(final int x) {
        return x > 100 || x < -100 ? 100 : 2 * x;
    }
}
