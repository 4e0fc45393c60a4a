package p;

import java.util.ArrayList;

// Lists in tests: a returned list is made with its elements in order and
// compared by equals; a list given as input is made the same way.
public class Made {
  public static ArrayList<String> pair(String a, int b) {
    ArrayList<String> list = new ArrayList<>();
    list.add(a);
    if (b > 0) {
      list.add("more");
    }
    return list;
  }

  public static int head(ArrayList<Integer> list) {
    if (list.isEmpty()) {
      return -1;
    }
    return list.get(0) + list.size();
  }
}
