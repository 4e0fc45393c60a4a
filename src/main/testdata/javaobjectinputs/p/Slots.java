package p;

// Arrays of objects whose elements the code only counts or overwrites: the
// solver leaves such elements open, and the tests still get arrays to pass.
public class Slots {
  public static int clear(Object[] slots) {
    if (slots.length < 2) {
      return -1;
    }
    slots[0] = null;
    slots[1] = null;
    return slots.length;
  }

  public static int firstFree(Object[] slots) {
    for (int i = 0; i < slots.length; i++) {
      if (slots[i] == null) {
        return i;
      }
    }
    return -1;
  }
}
