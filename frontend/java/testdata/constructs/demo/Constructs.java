package demo;

import java.io.*;
import java.util.ArrayList;
import java.util.List;
import java.util.function.Function;

/** A little of everything Java 8 can say. */
@SuppressWarnings({"unchecked", "rawtypes"})
public class Constructs<T extends Comparable<? super T>> extends ArrayList<T> implements Serializable, Cloneable {
  private static final long serialVersionUID = 1L;
  protected transient volatile int counter;
  @Deprecated public final char letter = 'x';
  double ratio = 1.5e3, other = .5;
  long big = 0x7fffffffffffffffL;
  int[][] grid = new int[3][];
  String[] names = {"a", "b"};

  static {
    System.out.println("loaded");
  }

  {
    counter = 0;
  }

  public Constructs() {
    this(0);
  }

  Constructs(int start) {
    super();
    counter = start;
  }

  enum Color {
    RED("r") {
      @Override
      String code() {
        return "R";
      }
    },
    GREEN("g");

    private final String tag;

    Color(String tag) {
      this.tag = tag;
    }

    String code() {
      return tag;
    }
  }

  interface Visitor<R> {
    R visit(Object o) throws IOException;

    default R fallback() {
      return null;
    }
  }

  @interface Marker {
    String value() default "";
    int level() default 1;
  }

  static class Inner {}

  class Member {}

  synchronized <U> U apply(Function<? super T, ? extends U> f, T value) {
    return f.apply(value);
  }

  native void external();

  strictfp int control(int x, Object o, int... rest) throws Exception {
    int total = 0;
    label:
    for (int i = 0, j = 10; i < j; i++, j--) {
      if (i % 2 == 0) continue;
      else if (i > 7) break label;
      total += i << 1 >>> 1 >> 0;
    }
    for (int r : rest) total -= r;
    while (total > 100) total /= 2;
    do {
      total++;
    } while (total < 0);
    switch (x) {
      case 1:
      case 2:
        total *= 3;
        break;
      default:
        total %= 7;
    }
    try (InputStream in = new ByteArrayInputStream(new byte[0])) {
      total ^= in.read();
    } catch (IOException | RuntimeException e) {
      throw new Exception(e);
    } finally {
      total |= 1;
    }
    synchronized (this) {
      total &= ~0xFF;
    }
    assert total != 42 : "never";
    if (o instanceof String && !((String) o).isEmpty()) {
      total = total > 0 ? -total : +total;
    }
    Runnable run = () -> counter++;
    Function<Integer, Integer> twice = (Integer n) -> {
      return n * 2;
    };
    Function<Object, String> show = String::valueOf;
    Object anonymous =
        new Object() {
          @Override
          public String toString() {
            return Constructs.super.toString() + Constructs.this.counter;
          }
        };
    Class<?> type = int[].class;
    final Member member = this.new Member();
    List<String> list = new ArrayList<>();
    char c = '\n';
    boolean flag = true || false && null == null;
    --total;
    total--;
    run.run();
    return total + twice.apply(1) + show.apply(anonymous).length() + (type == null ? 1 : 0) + c + (flag ? 1 : 0)
        + list.size() + member.hashCode();
  }
}
