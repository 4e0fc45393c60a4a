package p;

import java.util.ArrayList;

// The methods of a list that take a lambda.
public class Lists {
  static int seen;

  // forEach visits the elements in order.
  public static int digits(int a, int b, int c) {
    ArrayList<Integer> list = new ArrayList<>();
    list.add(a);
    list.add(b);
    list.add(c);
    seen = 0;
    list.forEach(x -> seen = seen * 10 + x);
    return seen;
  }

  public static int kept(int a, int b, int c) {
    ArrayList<Integer> list = new ArrayList<>();
    list.add(a);
    list.add(b);
    list.add(c);
    boolean removed = list.removeIf(x -> x < 0);
    if (removed) {
      return 100 + list.size() * 10 + list.get(0);
    }
    return list.size();
  }

  public static int twice(int a) {
    return 2 * a;
  }
}
