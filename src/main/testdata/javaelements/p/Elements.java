package p;

public class Elements {
  private static final char[] VOWELS = {'A', 'E', 'I', 'O', 'U'};
  private static final char[] HARD = {'C', 'K', 'Q'};
  private static final char[] SOFT = {'S', 'Z'};
  private static final char[] DENTAL = {'D', 'T', 'X'};
  private static final char[] LIPS = {'B', 'F', 'P', 'V', 'W'};

  private int[] table = {1, 2, 3};
  private final char[] data;
  private int left;

  public Elements(String text) {
    data = text.toCharArray();
    left = data.length;
  }

  private int nextPos() {
    return data.length - left;
  }

  private int swap() {
    table = new int[] {7, 8, 9};
    return 1;
  }

  private static boolean contains(char[] set, char c) {
    for (char e : set) {
      if (e == c) {
        return true;
      }
    }
    return false;
  }

  // Java evaluates the array before the index: the old table's element.
  public int oldTable() {
    return table[swap()];
  }

  // Reads through a position a method computes, as a buffer does.
  public static int sounds(String text) {
    if (text.length() > 2) {
      return -1;
    }
    Elements in = new Elements(text);
    int n = 0;
    while (in.left > 0) {
      char c = in.data[in.nextPos()];
      in.left--;
      if (contains(VOWELS, c)) {
        n += 1;
      } else if (contains(HARD, c)) {
        n += 10;
      }
    }
    return n;
  }

  public static int sign(int x) {
    return x < 0 ? -1 : 1;
  }
}
