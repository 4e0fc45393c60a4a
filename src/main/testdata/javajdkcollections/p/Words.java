package p;

import java.util.Arrays;

// Texts sorted as the JDK sorts them; a null array throws, and an array
// of one element is never compared.
public class Words {
  public static String ends(String a, String b) {
    String[] words = new String[2];
    words[0] = a;
    words[1] = b;
    Arrays.sort(words);
    if (words[0].equals(a)) {
      return words[0] + "|" + words[1];
    }
    return words[1] + "|" + words[0] + "|swapped";
  }

  public static int one(String[] words) {
    Arrays.sort(words);
    return words.length;
  }
}
