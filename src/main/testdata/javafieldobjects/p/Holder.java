package p;

// Objects that fields hold, written by the methods they run. Every method
// reads the object back after the write, so that a test expecting a stale
// value cannot pass.
public class Holder {
  static class Counter {
    int n;

    void add(int d) {
      n += d;
    }

    // Reaches its own object under a second name as well.
    void addVia(Box other, int d) {
      other.c.n = 100;
      n += d;
    }

    Counter addSelf(int d) {
      n += d;
      return this;
    }
  }

  static class Box {
    Counter c = new Counter();
    int used;

    // A method of the field's object that runs a method on its own field.
    void bump(int d) {
      c.add(d);
      used++;
    }
  }

  static Box shared = new Box();

  private Counter counter = new Counter();
  private Box box = new Box();

  public Holder(int d) {
    counter.add(d);
    counter.add(1);
  }

  public int addTwice(int d) {
    if (counter == null) {
      return -1;
    }
    counter.add(d);
    counter.add(d);
    return counter.n;
  }

  public int nested(int d) {
    if (box == null || box.c == null) {
      return -1;
    }
    box.bump(d);
    box.c.add(1);
    return box.c.n + box.used;
  }

  public static int onParameterField(Box b, int d) {
    if (b == null || b.c == null) {
      return -1;
    }
    b.c.add(d);
    return b.c.n;
  }

  // The object that holds the field is passed along: the method writes the
  // field's object under both names.
  public static int passedAlong(Box b, int d) {
    if (b == null || b.c == null || d != 5) {
      return -1;
    }
    b.c.addVia(b, d);
    return b.c.n;
  }

  // A second name of the field's object, taken before the call: Java has
  // one object, which the call writes.
  public int aliasThenCall(int d) {
    if (counter == null) {
      return -1;
    }
    Counter keep = counter;
    counter.add(d);
    return keep.n;
  }

  // The method gives its receiver back: the result is a second name.
  public int chained(int d) {
    if (counter == null) {
      return -1;
    }
    return counter.addSelf(d).n;
  }

  // The first call gives back a second name of the field's object, which
  // the second call writes.
  public int keptCopy(int d) {
    if (counter == null) {
      return -1;
    }
    Counter other = counter.addSelf(d);
    counter.add(5);
    return other.n;
  }

  // A static field's object, which any method could also write by name.
  public static int onStaticField(int d) {
    if (shared == null || shared.c == null) {
      return -1;
    }
    shared.c.add(d);
    return shared.c.n;
  }
}
