package p;

import java.util.function.BiConsumer;
import java.util.function.Function;

public class Accumulator {
  static class State {
    byte[] buffer;
    int pos;
    boolean eof;
  }

  private final int shift;

  public Accumulator(int shift) {
    this.shift = shift;
  }

  // Collects the bytes until the end and hands them to the consumer then.
  private void code(byte[] array, int length, State state, BiConsumer<byte[], State> consumer) {
    if (state.eof) {
      return;
    }
    if (length < 0) {
      state.eof = true;
      byte[] held = state.buffer != null ? state.buffer : new byte[0];
      if (held.length > 0) {
        consumer.accept(held, state);
      }
      return;
    }
    byte[] held = state.buffer != null ? state.buffer : new byte[0];
    byte[] joined = new byte[held.length + length];
    System.arraycopy(held, 0, joined, 0, held.length);
    System.arraycopy(array, 0, joined, held.length, length);
    state.buffer = joined;
  }

  private void sum(byte[] data, State state) {
    int total = 0;
    for (byte b : data) {
      if (b < 0) {
        throw new IllegalArgumentException("negative byte");
      }
      total += b;
    }
    state.pos = total + shift;
  }

  // A method reference of this, of a generic interface, passed to a helper.
  public void decode(byte[] array, int length, State state) {
    code(array, length, state, this::sum);
  }

  // A method reference held as a generic interface and called here: the
  // result shows that the referenced method ran on this object.
  public int total(byte[] data) {
    State state = new State();
    BiConsumer<byte[], State> consumer = this::sum;
    consumer.accept(data, state);
    if (state.pos > shift + 10) {
      return state.pos;
    }
    return -1;
  }

  // A lambda of a generic interface whose result is a type argument.
  public static int measure(String s) {
    Function<String, Integer> length = x -> x.length();
    if (s == null) {
      return -1;
    }
    return length.apply(s) + 1;
  }

  // Stays tested beside the lambdas.
  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
