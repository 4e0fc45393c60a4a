package p;

import java.util.Arrays;

public class Tables {
  // Seven rows of sixteen: a lookup table of rows.
  private static final byte[][] ORDER = {
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
      {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8},
      {3, 4, 10, 12, 13, 2, 7, 14, 6, 5, 9, 0, 11, 15, 8, 1},
      {10, 7, 12, 9, 14, 3, 13, 15, 4, 0, 11, 2, 5, 8, 1, 6},
      {12, 13, 9, 11, 15, 10, 14, 8, 7, 2, 5, 3, 0, 1, 6, 4},
      {9, 14, 11, 5, 8, 12, 15, 1, 13, 3, 0, 10, 2, 6, 4, 7},
      {11, 15, 5, 0, 1, 9, 8, 6, 14, 10, 2, 12, 3, 4, 7, 13}};

  public static int order(int round, int position) {
    if (round < 0 || round >= ORDER.length || position < 0 || position >= 16) {
      return -1;
    }
    if (ORDER[round][position] > 9) {
      return ORDER[round][position] - 10;
    }
    return ORDER[round][position];
  }

  // Rows without a size start null, however many there are.
  public static int rows(int pick) {
    int[][] stack = new int[54][];
    if (pick == 1) {
      stack[53] = new int[] {pick};
    }
    return stack[53] == null ? 0 : stack[53].length;
  }

  // Fills a block of 64 bytes and a table of 40 ints, then empties a stack.
  public static int filled(byte value) {
    byte[] block = new byte[64];
    Arrays.fill(block, value);
    int[] table = new int[40];
    Arrays.fill(table, block[63] + 1);
    int[][] stack = new int[3][];
    stack[2] = table;
    Arrays.fill(stack, null);
    if (stack[2] != null || table[39] == 0) {
      return -1;
    }
    return block[0] + table[39];
  }

  public static int clamp(int value, int low, int high) {
    if (value < low) {
      return low;
    }
    if (value > high) {
      return high;
    }
    return value;
  }
}
