package p;

public class Reader {
  public static int first(Source s) {
    int[] v = s.values();
    return v.length > 0 ? v[0] : -1;
  }

  public static int second(Node n) {
    return n.next().value();
  }

  public static boolean hasNext(Node n) {
    return n.next() != null;
  }

  public static Tree up(Tree t) {
    return t.parent();
  }

  public static int size(Tree t, int k) {
    int[] s = t.parent().sizes(k);
    return s.length == 2 ? s[0] + s[1] : 7;
  }

  public static Tree parentOr(Tree t) {
    Tree p = t.parent();
    return p != null ? p : t;
  }
}
