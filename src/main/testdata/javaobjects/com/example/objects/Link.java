package com.example.objects;

// Objects reached through fields under a second name. Every method asks for
// d == 5 so that a test with a stale value cannot pass by chance.
public class Link {
  int x;
  int y;
  Link next;

  void set(int d) {
    y = d;
  }

  void bump(int d) {
    x += d;
  }

  // A local name for a field's object: Java writes the one object.
  public static int aliasLocal(Link p, int d) {
    if (p == null || p.next == null || d != 5) {
      return -1;
    }
    Link q = p.next;
    q.y = d;
    return p.next.y;
  }

  // A method run on a field's object.
  public static int callOnField(Link p, int d) {
    if (p == null || p.next == null || d != 5) {
      return -1;
    }
    p.next.set(d);
    return p.next.y;
  }

  public int bumpField(int d) {
    if (next == null || d != 5) {
      return -1;
    }
    next.bump(d);
    return next.x;
  }

  // The receiver's state after the call holds the write.
  public void aliasThisField(int d) {
    if (next == null || d != 5) {
      return;
    }
    Link q = this.next;
    q.x = d;
  }

  // An object stored into a field and written through its first name.
  public static int storeThenWrite(Link p, int d) {
    if (p == null || d != 5) {
      return -1;
    }
    Link n = new Link();
    p.next = n;
    n.y = d;
    return p.next.y;
  }

  // A walk down the list that writes every element.
  public static int clearAll(Link p, int d) {
    if (p == null || p.next == null || d != 5) {
      return -1;
    }
    for (Link c = p; c != null; c = c.next) {
      c.x = d;
    }
    return p.next.x;
  }

  // The common cases keep their tests: a fresh object, a parameter's object
  // written directly, a field's object only read.
  public static int fresh(int d) {
    Link n = new Link();
    n.set(d);
    n.next = new Link();
    n.next.y = d + 1;
    return n.y + n.next.y;
  }

  public static int direct(Link p, int d) {
    if (p == null || d != 5) {
      return -1;
    }
    p.bump(d);
    p.y = d;
    return p.x + p.y;
  }

  public static int readOnly(Link p) {
    if (p == null || p.next == null) {
      return -1;
    }
    Link q = p.next;
    return q.y > 3 ? 1 : 0;
  }
}
