package p;

public class Pairs {
  // A buffer over an array: the characters given, or an empty one to fill.
  private abstract static class Buffer {
    protected final char[] data;
    protected int length;

    protected Buffer(final char[] data) {
      this.data = data;
      this.length = data.length;
    }

    protected Buffer(final int size) {
      this.data = new char[size];
      this.length = 0;
    }

    boolean isEmpty() {
      return length == 0;
    }
  }

  private static final class Input extends Buffer {
    Input(final char[] data) {
      super(data);
    }

    char removeNext() {
      final char c = data[data.length - length];
      length--;
      return c;
    }
  }

  private static final class Output extends Buffer {
    Output(final int size) {
      super(size);
    }

    void put(final char c) {
      if (length == 0 || data[length - 1] != c) {
        data[length] = c;
        length++;
      }
    }

    @Override
    public String toString() {
      return new String(data, 0, length);
    }
  }

  // The letters of a short word with each run of one letter kept once, and
  // every digit as '#'; a '!' after a word that lost letters.
  public static String squeeze(final String word) {
    if (word == null || word.length() > 3) {
      return "";
    }
    final Input input = new Input(word.toCharArray());
    final Output output = new Output(input.length);
    while (!input.isEmpty()) {
      final char c = input.removeNext();
      if (c >= '0' && c <= '9') {
        output.put('#');
      } else {
        output.put(c);
      }
    }
    final String squeezed = output.toString();
    return squeezed.length() < word.length() ? squeezed + "!" : squeezed;
  }

  // The buffer's array read through a second name before a put: the put
  // shows through it.
  public static char seen(final char c) {
    final Output output = new Output(2);
    final char[] view = output.data;
    output.put(c);
    return view[0];
  }

  public static int clamp(final int x, final int low, final int high) {
    if (low > high) {
      throw new IllegalArgumentException("low above high");
    }
    return x < low ? low : x > high ? high : x;
  }
}
