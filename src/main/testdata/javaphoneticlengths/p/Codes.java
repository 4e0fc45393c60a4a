package p;

// A word read as its characters: once the first loop has measured the word,
// the copies of it (the array, the builder) are as long as it.
public class Codes {
  // The letters after the first that are a vowel, and whether the word
  // starts with "KN".
  public static int code(String word) {
    char[] letters = word.toCharArray();
    StringBuilder local = new StringBuilder();
    local.append(letters);
    int code = 0;
    if (local.length() > 1 && local.charAt(0) == 'K' && local.charAt(1) == 'N') {
      code = 100;
    }
    for (int n = 1; n < local.length(); n++) {
      char c = local.charAt(n);
      if (c == 'A' || c == 'E') {
        code++;
      }
    }
    return code;
  }

  public static int twice(int x) {
    if (x > 3) {
      return 2 * x;
    }
    return x;
  }
}
