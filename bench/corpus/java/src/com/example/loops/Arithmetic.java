package com.example.loops;

public class Arithmetic {
  public static int gcd(int a, int b) {
    while (b != 0) {
      int t = a % b;
      a = b;
      b = t;
    }
    return a < 0 ? -a : a;
  }

  public static long factorial(int n) {
    if (n < 0) {
      throw new IllegalArgumentException("negative");
    }
    long f = 1;
    for (int i = 2; i <= n; i++) {
      f *= i;
    }
    return f;
  }

  public static boolean isPrime(int n) {
    if (n < 2) {
      return false;
    }
    for (int d = 2; d * d <= n; d++) {
      if (n % d == 0) {
        return false;
      }
    }
    return true;
  }

  public static int digitSum(int n) {
    int s = 0;
    int m = Math.abs(n);
    do {
      s += m % 10;
      m /= 10;
    } while (m > 0);
    return s;
  }

  public static int collatzSteps(int n) {
    int steps = 0;
    while (n > 1 && steps < 100) {
      if (n % 2 == 0) {
        n = n / 2;
      } else {
        n = 3 * n + 1;
      }
      steps++;
    }
    return steps;
  }
}
