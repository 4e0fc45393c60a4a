package p;

import java.util.List;

// The functions whose partial tests the tests complete, one per outcome.
public class Calc {
    int total;

    public Calc(int total) {
        this.total = total;
    }

    public static int add(int a, int b) {
        return a + b;
    }

    public static int add(int a, int b, int c) {
        return a + b + c;
    }

    public static void log(String args) {
        System.err.print("");
    }

    public double half() {
        return total / 2.0;
    }

    public static double toDouble(int x) {
        return x;
    }

    public static double nan() {
        return Double.NaN;
    }

    public static long max() {
        return Long.MAX_VALUE;
    }

    public static int div(int a, int b) {
        return a / b;
    }

    public static int fail() {
        throw new ArithmeticException("custom");
    }

    public static int boom() throws Failure {
        throw new Failure();
    }

    public static int init() {
        return Broken.VALUE;
    }

    public static int noisy() {
        System.out.println("hello");
        return 1;
    }

    public static Secret secret() {
        return new Secret();
    }

    public static String greet(String name) {
        return "hi " + name;
    }

    public static Sub sub(int own) {
        return new Sub(own);
    }

    public static List<String> names() {
        return null;
    }

    public static Link cycle() {
        Link l = new Link();
        l.next = l;
        return l;
    }

    public static int slow() {
        while (true) {
            Thread.onSpinWait();
        }
    }
}

class Base {
    int base = 1;
}

class Sub extends Base {
    static final Sub DEFAULT = new Sub(0);
    int own;

    Sub(int own) {
        this.own = own;
    }
}

class Secret {
    private int hidden = 1;
}

class Failure extends Exception {
}

class Broken {
    static int VALUE = 1 / zero();

    static int zero() {
        return 0;
    }
}

class Link {
    Link next;
}
