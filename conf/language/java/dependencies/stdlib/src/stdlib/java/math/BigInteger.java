package java.math;

// An integer of any size, held as the JDK holds it: a sign (-1, 0 or 1) and
// the magnitude as big-endian 32-bit words without leading zero words (zero
// has none). Every operation makes new arrays and never writes into an
// array it has stored, so objects may share a magnitude. The words are read
// as unsigned through "& MASK" into long arithmetic; a division by one word
// (the common case: digits of a base) takes one long division per word.
// A value that comes from outside (an argument, a field of an input) has
// free fields: every public member first checks that they hold a value the
// JDK's class can hold and ends the path otherwise. Results whose arrays
// would be far beyond what a test can hold (huge shifts and powers) end the
// path as well. The private members compute on arrays whose indexes are in
// range by construction and wrap around where Java does, so the model runs
// them as trusted code (no error paths of their own).
public class BigInteger extends Number implements Comparable<BigInteger> {
  private static final long MASK = 0xffffffffL;

  // The largest magnitude, in words, the model builds.
  private static final int MAX_WORDS = 4096;

  // Not final, unlike the JDK's: an input's final fields would be held at
  // their zero values, and every input would be zero.
  int signum;

  int[] mag;

  public static final BigInteger ZERO = new BigInteger(new int[0], 0);

  public static final BigInteger ONE = new BigInteger(new int[] {1}, 1);

  public static final BigInteger TWO = new BigInteger(new int[] {2}, 1);

  public static final BigInteger TEN = new BigInteger(new int[] {10}, 1);

  // A value from a magnitude without leading zero words.
  BigInteger(int[] magnitude, int signum) {
    this.mag = magnitude;
    if (magnitude.length == 0) {
      this.signum = 0;
    } else {
      this.signum = signum;
    }
  }

  public BigInteger(byte[] val) {
    int n = val.length;
    if (n == 0) {
      throw new NumberFormatException("Zero length BigInteger");
    }
    int[] words = wordsOfBytes(val, n, true);
    if (val[0] < 0) {
      this.mag = strip(negateWords(words));
      this.signum = -1;
    } else {
      int[] m = strip(words);
      this.mag = m;
      this.signum = m.length == 0 ? 0 : 1;
    }
  }

  public BigInteger(int signum, byte[] magnitude) {
    int n = magnitude.length;
    if (signum < -1 || signum > 1) {
      throw new NumberFormatException("Invalid signum value");
    }
    int[] m = strip(wordsOfBytes(magnitude, n, false));
    this.mag = m;
    if (m.length == 0) {
      this.signum = 0;
    } else {
      if (signum == 0) {
        throw new NumberFormatException("signum-magnitude mismatch");
      }
      this.signum = signum;
    }
  }

  public BigInteger(String val) {
    this(val, 10);
  }

  // The JDK reads the digits in groups of as many as an int holds, each
  // through Integer.parseInt: a bad character is reported with its group.
  public BigInteger(String val, int radix) {
    int len = val.length();
    if (radix < Character.MIN_RADIX || radix > Character.MAX_RADIX) {
      throw new NumberFormatException("Radix out of range");
    }
    if (len == 0) {
      throw new NumberFormatException("Zero length BigInteger");
    }
    int sign = 1;
    int cursor = 0;
    int index1 = val.lastIndexOf('-');
    int index2 = val.lastIndexOf('+');
    if (index1 >= 0) {
      if (index1 != 0 || index2 >= 0) {
        throw new NumberFormatException("Illegal embedded sign character");
      }
      sign = -1;
      cursor = 1;
    } else if (index2 >= 0) {
      if (index2 != 0) {
        throw new NumberFormatException("Illegal embedded sign character");
      }
      cursor = 1;
    }
    if (cursor == len) {
      throw new NumberFormatException("Zero length BigInteger");
    }
    while (cursor < len && Character.digit(val.charAt(cursor), radix) == 0) {
      cursor++;
    }
    if (cursor == len) {
      this.signum = 0;
      this.mag = new int[0];
      return;
    }
    int numDigits = len - cursor;
    int perGroup = digitsPerInt(radix);
    int groupLength = numDigits % perGroup;
    if (groupLength == 0) {
      groupLength = perGroup;
    }
    // The value of every group times radix^perGroup, added word by word.
    int superRadix = power(radix, perGroup);
    int[] m = new int[0];
    while (cursor < len) {
      int end = cursor + groupLength;
      int group = groupValue(val, cursor, end, radix);
      if (group < 0) {
        throw groupError(val.substring(cursor, end), radix);
      }
      m = mulAddWord(m, superRadix, group);
      cursor = end;
      groupLength = perGroup;
    }
    this.signum = sign;
    this.mag = m;
  }

  // radix^n, which fits an int for a group's length.
  private static int power(int radix, int n) {
    int p = 1;
    for (int i = 0; i < n; i++) {
      p = p * radix;
    }
    return p;
  }

  // The value of the digits from..end-1, or -1 where one is no digit of the
  // radix.
  private static int groupValue(String val, int from, int end, int radix) {
    int group = 0;
    for (int i = from; i < end; i++) {
      int d = Character.digit(val.charAt(i), radix);
      if (d < 0) {
        return -1;
      }
      group = group * radix + d;
    }
    return group;
  }

  private static NumberFormatException groupError(String group, int radix) {
    if (radix == 10) {
      return new NumberFormatException("For input string: \"" + group + "\"");
    }
    return new NumberFormatException("For input string: \"" + group + "\" under radix " + radix);
  }

  // How many digits of the radix the JDK reads per group.
  private static int digitsPerInt(int radix) {
    if (radix == 2) {
      return 30;
    }
    if (radix == 3) {
      return 19;
    }
    if (radix == 4) {
      return 15;
    }
    if (radix == 5) {
      return 13;
    }
    if (radix <= 7) {
      return 11;
    }
    if (radix == 8) {
      return 10;
    }
    if (radix <= 10) {
      return 9;
    }
    if (radix <= 14) {
      return 8;
    }
    if (radix <= 21) {
      return 7;
    }
    if (radix <= 35) {
      return 6;
    }
    return 5;
  }

  public static BigInteger valueOf(long val) {
    if (val == 0) {
      return ZERO;
    }
    if (val < 0) {
      return new BigInteger(magnitudeOfLong(val), -1);
    }
    return new BigInteger(magnitudeOfLong(val), 1);
  }

  // The magnitude of a value that is not zero (Long.MIN_VALUE's is 2^63).
  private static int[] magnitudeOfLong(long val) {
    long v = val;
    if (v < 0) {
      v = -v;
    }
    int high = (int) (v >>> 32);
    if (high == 0) {
      int[] m = new int[1];
      m[0] = (int) v;
      return m;
    }
    int[] m = new int[2];
    m[0] = high;
    m[1] = (int) v;
    return m;
  }

  // ---- What a value from outside must hold ----

  // Ends the path unless the fields hold a value of the JDK's class: a
  // magnitude without leading zero words, and the sign zero just for zero.
  // The checks of a magnitude are one condition, so that a value the model
  // made costs one question of the path, not one per check.
  private void held() {
    int[] m = mag;
    if (m == null) {
      Quillmark.unsupported();
    }
    if (m.length == 0) {
      if (signum != 0) {
        Quillmark.unsupported();
      }
    } else if (m[0] == 0 | (signum != 1 & signum != -1)) {
      Quillmark.unsupported();
    }
  }

  // ---- Magnitudes ----

  // The n bytes as big-endian words; signed, the first word is extended
  // with the first byte's sign.
  private static int[] wordsOfBytes(byte[] bytes, int n, boolean signed) {
    int count = (n + 3) >>> 2;
    int[] words = new int[count];
    int word = 0;
    if (signed && n > 0 && bytes[0] < 0) {
      word = -1;
    }
    int w = 0;
    for (int i = 0; i < n; i++) {
      word = (word << 8) | (bytes[i] & 0xff);
      if (((n - 1 - i) & 3) == 0) {
        words[w] = word;
        w++;
        word = 0;
      }
    }
    return words;
  }

  // The two's complement negation of big-endian words.
  private static int[] negateWords(int[] words) {
    int n = words.length;
    int[] out = new int[n];
    long carry = 1;
    for (int i = n - 1; i >= 0; i--) {
      long sum = (~words[i] & MASK) + carry;
      out[i] = (int) sum;
      carry = sum >>> 32;
    }
    return out;
  }

  // The words without the leading zero words.
  private static int[] strip(int[] words) {
    int n = words.length;
    int keep = 0;
    while (keep < n && words[keep] == 0) {
      keep++;
    }
    if (keep == 0) {
      return words;
    }
    int[] out = new int[n - keep];
    for (int i = keep; i < n; i++) {
      out[i - keep] = words[i];
    }
    return out;
  }

  private static int compareMagnitude(int[] x, int[] y) {
    int xl = x.length;
    int yl = y.length;
    if (xl < yl) {
      return -1;
    }
    if (xl > yl) {
      return 1;
    }
    for (int i = 0; i < xl; i++) {
      long a = x[i] & MASK;
      long b = y[i] & MASK;
      if (a != b) {
        return a < b ? -1 : 1;
      }
    }
    return 0;
  }

  private static int[] addMagnitudes(int[] x, int[] y) {
    int[] big = x;
    int[] small = y;
    if (x.length < y.length) {
      big = y;
      small = x;
    }
    int bl = big.length;
    int sl = small.length;
    int[] sum = new int[bl];
    long carry = 0;
    for (int i = 1; i <= bl; i++) {
      long s = (big[bl - i] & MASK) + carry;
      if (i <= sl) {
        s = s + (small[sl - i] & MASK);
      }
      sum[bl - i] = (int) s;
      carry = s >>> 32;
    }
    if (carry == 0) {
      return sum;
    }
    int[] longer = new int[bl + 1];
    longer[0] = 1;
    for (int i = 0; i < bl; i++) {
      longer[i + 1] = sum[i];
    }
    return longer;
  }

  // big - small, where big is at least small.
  private static int[] subtractMagnitudes(int[] big, int[] small) {
    int bl = big.length;
    int sl = small.length;
    int[] difference = new int[bl];
    long borrow = 0;
    for (int i = 1; i <= bl; i++) {
      long d = (big[bl - i] & MASK) - borrow;
      if (i <= sl) {
        d = d - (small[sl - i] & MASK);
      }
      difference[bl - i] = (int) d;
      borrow = (d >> 32) & 1;
    }
    return strip(difference);
  }

  private static int[] multiplyMagnitudes(int[] x, int[] y) {
    int xl = x.length;
    int yl = y.length;
    if (xl == 0 || yl == 0) {
      return new int[0];
    }
    int[] product = new int[xl + yl];
    for (int i = xl - 1; i >= 0; i--) {
      long carry = 0;
      long a = x[i] & MASK;
      for (int j = yl - 1; j >= 0; j--) {
        long p = a * (y[j] & MASK) + (product[i + j + 1] & MASK) + carry;
        product[i + j + 1] = (int) p;
        carry = p >>> 32;
      }
      product[i] = (int) carry;
    }
    return strip(product);
  }

  // m * factor + addend, both read as unsigned words.
  private static int[] mulAddWord(int[] m, int factor, int addend) {
    int n = m.length;
    int[] out = new int[n + 1];
    long f = factor & MASK;
    long carry = addend & MASK;
    for (int i = n - 1; i >= 0; i--) {
      long p = (m[i] & MASK) * f + carry;
      out[i + 1] = (int) p;
      carry = p >>> 32;
    }
    out[0] = (int) carry;
    return strip(out);
  }

  // The remainder of dividing the magnitude by the unsigned word d, and the
  // quotient in quotient (as long as the magnitude, with leading zeros).
  // Below 2^31 every partial dividend is a long's positive value.
  private static long divideByWord(int[] m, int d, int[] quotient) {
    long divisor = d & MASK;
    long rem = 0;
    int n = m.length;
    if (d > 0) {
      for (int i = 0; i < n; i++) {
        long dividend = (rem << 32) | (m[i] & MASK);
        quotient[i] = (int) (dividend / divisor);
        rem = dividend % divisor;
      }
      return rem;
    }
    for (int i = 0; i < n; i++) {
      long dividend = (rem << 32) | (m[i] & MASK);
      // The dividend is below divisor * 2^32, so the halved one's quotient
      // is at most one short of half the quotient.
      long q = ((dividend >>> 1) / divisor) << 1;
      long r = dividend - q * divisor;
      while ((r ^ Long.MIN_VALUE) >= (divisor ^ Long.MIN_VALUE)) {
        q++;
        r = r - divisor;
      }
      quotient[i] = (int) q;
      rem = r;
    }
    return rem;
  }

  // Without a loop or a branch: every bit below the highest one is set,
  // and the set bits are counted (a loop of a step per bit would run past
  // the engine's loop limit for a word with its top bit set).
  private static int bitLengthOfWord(int w) {
    int v = w | (w >>> 1);
    v = v | (v >>> 2);
    v = v | (v >>> 4);
    v = v | (v >>> 8);
    v = v | (v >>> 16);
    return bitCountOfWord(v);
  }

  private static int bitCountOfWord(int w) {
    int v = w - ((w >>> 1) & 0x55555555);
    v = (v & 0x33333333) + ((v >>> 2) & 0x33333333);
    v = (v + (v >>> 4)) & 0x0f0f0f0f;
    v = v + (v >>> 8);
    v = v + (v >>> 16);
    return v & 0x3f;
  }

  private static int magnitudeBitLength(int[] m) {
    if (m.length == 0) {
      return 0;
    }
    return ((m.length - 1) << 5) + bitLengthOfWord(m[0]);
  }

  private static boolean magnitudeTestBit(int[] m, int n) {
    int word = n >>> 5;
    if (word >= m.length) {
      return false;
    }
    return ((m[m.length - 1 - word] >>> (n & 31)) & 1) != 0;
  }

  // The magnitude shifted left by n bits.
  private static int[] shiftMagnitudeLeft(int[] m, int n) {
    int words = n >>> 5;
    int bits = n & 31;
    int ml = m.length;
    int[] out = new int[ml + words + 1];
    for (int i = 0; i < ml; i++) {
      long w = (m[i] & MASK) << bits;
      out[i] = out[i] | (int) (w >>> 32);
      out[i + 1] = (int) w;
    }
    return strip(out);
  }

  // The magnitude shifted right by n bits (the bits shifted out are lost).
  private static int[] shiftMagnitudeRight(int[] m, int n) {
    int words = n >>> 5;
    int bits = n & 31;
    int ml = m.length;
    if (words >= ml) {
      return new int[0];
    }
    int ol = ml - words;
    int[] out = new int[ol];
    for (int i = 0; i < ol; i++) {
      long high = 0;
      if (i > 0) {
        high = m[i - 1] & MASK;
      }
      long pair = (high << 32) | (m[i] & MASK);
      out[i] = (int) (pair >>> bits);
    }
    return strip(out);
  }

  // Whether any of the lowest n bits of the magnitude is set.
  private static boolean lowBitsSet(int[] m, int n) {
    int words = n >>> 5;
    int bits = n & 31;
    int ml = m.length;
    for (int i = 0; i < words && i < ml; i++) {
      if (m[ml - 1 - i] != 0) {
        return true;
      }
    }
    if (words < ml && bits != 0) {
      return (m[ml - 1 - words] << (32 - bits)) != 0;
    }
    return false;
  }

  // The quotient and the remainder of two magnitudes (the divisor not zero),
  // with the signs given.
  private static BigInteger[] divideMagnitudes(int[] a, int[] b, int quotientSign, int remainderSign) {
    BigInteger[] out = new BigInteger[2];
    if (compareMagnitude(a, b) < 0) {
      out[0] = ZERO;
      out[1] = new BigInteger(a, remainderSign);
      return out;
    }
    if (b.length == 1) {
      int[] q = new int[a.length];
      long r = divideByWord(a, b[0], q);
      out[0] = new BigInteger(strip(q), quotientSign);
      int[] rem = new int[0];
      if (r != 0) {
        rem = new int[1];
        rem[0] = (int) r;
      }
      out[1] = new BigInteger(rem, remainderSign);
      return out;
    }
    int[] both = divideLong(a, b);
    int ql = a.length - b.length + 1;
    out[0] = new BigInteger(strip(words(both, 0, ql)), quotientSign);
    out[1] = new BigInteger(strip(words(both, ql, both.length)), remainderSign);
    return out;
  }

  // The words from..to-1.
  private static int[] words(int[] m, int from, int to) {
    int[] out = new int[to - from];
    for (int i = from; i < to; i++) {
      out[i - from] = m[i];
    }
    return out;
  }

  private static boolean unsignedLess(long x, long y) {
    return (x ^ Long.MIN_VALUE) < (y ^ Long.MIN_VALUE);
  }

  // Long division by a divisor of two words or more, one quotient word per
  // step: the divisor is shifted until its top bit is set, each quotient
  // word is estimated from the top two words and corrected at most twice.
  // Gives the quotient (a.length - b.length + 1 words) followed by the
  // remainder (b.length words), both with leading zero words.
  private static int[] divideLong(int[] a, int[] b) {
    int n = b.length;
    int ul = a.length;
    int s = 32 - bitLengthOfWord(b[0]);
    int[] vn = new int[n];
    for (int i = 0; i < n; i++) {
      long low = 0;
      if (i + 1 < n) {
        low = (b[i + 1] & MASK) >>> (32 - s);
      }
      vn[i] = (int) (((b[i] & MASK) << s) | low);
    }
    int[] un = new int[ul + 1];
    for (int i = 0; i <= ul; i++) {
      long high = 0;
      if (i >= 1) {
        high = (a[i - 1] & MASK) << s;
      }
      long low = 0;
      if (i < ul) {
        low = (a[i] & MASK) >>> (32 - s);
      }
      un[i] = (int) (high | low);
    }
    long top = vn[0] & MASK;
    long next = vn[1] & MASK;
    int ql = ul - n + 1;
    int[] q = new int[ql];
    for (int j = 0; j < ql; j++) {
      long num = ((un[j] & MASK) << 32) | (un[j + 1] & MASK);
      // num / top unsigned: top has its high bit set, so the halved
      // quotient is at most one short.
      long qhat = ((num >>> 1) / top) << 1;
      long rhat = num - qhat * top;
      while (!unsignedLess(rhat, top)) {
        qhat++;
        rhat = rhat - top;
      }
      boolean again = true;
      while (again) {
        again = false;
        if (qhat >= 0x100000000L || unsignedLess((rhat << 32) | (un[j + 2] & MASK), qhat * next)) {
          qhat--;
          rhat = rhat + top;
          again = rhat < 0x100000000L;
        }
      }
      long k = 0;
      long t = 0;
      for (int i = n - 1; i >= 0; i--) {
        long p = qhat * (vn[i] & MASK);
        t = (un[j + i + 1] & MASK) - k - (p & MASK);
        un[j + i + 1] = (int) t;
        k = (p >>> 32) - (t >> 32);
      }
      t = (un[j] & MASK) - k;
      un[j] = (int) t;
      if (t < 0) {
        qhat--;
        long c = 0;
        for (int i = n - 1; i >= 0; i--) {
          long sum = (un[j + i + 1] & MASK) + (vn[i] & MASK) + c;
          un[j + i + 1] = (int) sum;
          c = sum >>> 32;
        }
        un[j] = (int) ((un[j] & MASK) + c);
      }
      q[j] = (int) qhat;
    }
    int[] out = new int[ql + n];
    for (int j = 0; j < ql; j++) {
      out[j] = q[j];
    }
    for (int i = 0; i < n; i++) {
      long low = (un[ul - n + 1 + i] & MASK) >>> s;
      long high = (un[ul - n + i] & MASK) << (32 - s);
      out[ql + i] = (int) (low | high);
    }
    return out;
  }

  // The value as count big-endian words of its two's complement.
  private int[] twosComplement(int count) {
    int[] m = mag;
    int ml = m.length;
    int[] words = new int[count];
    for (int i = 0; i < ml && i < count; i++) {
      words[count - 1 - i] = m[ml - 1 - i];
    }
    if (signum < 0) {
      return negateWords(words);
    }
    return words;
  }

  // The value of big-endian two's complement words.
  private static BigInteger ofTwosComplement(int[] words) {
    if (words.length > 0 && words[0] < 0) {
      return new BigInteger(strip(negateWords(words)), -1);
    }
    return new BigInteger(strip(words), 1);
  }

  // Word by word: x & y (0), x | y (1), x ^ y (2) or ~x (3).
  private static int[] combine(int[] x, int[] y, int op) {
    int count = x.length;
    int[] r = new int[count];
    for (int i = 0; i < count; i++) {
      if (op == 0) {
        r[i] = x[i] & y[i];
      } else if (op == 1) {
        r[i] = x[i] | y[i];
      } else if (op == 2) {
        r[i] = x[i] ^ y[i];
      } else {
        r[i] = ~x[i];
      }
    }
    return r;
  }

  // The words of the two's complement that hold every bit of the value and
  // its sign.
  private int wordLength() {
    return (bitLengthOf(mag, signum) >>> 5) + 1;
  }

  private static void checkSize(long bits) {
    if (bits > (long) MAX_WORDS * 32) {
      Quillmark.unsupported();
    }
  }

  // ---- Arithmetic ----

  public BigInteger add(BigInteger val) {
    held();
    val.held();
    if (val.signum == 0) {
      return this;
    }
    if (signum == 0) {
      return val;
    }
    return signedSum(val.mag, val.signum);
  }

  public BigInteger subtract(BigInteger val) {
    held();
    val.held();
    if (val.signum == 0) {
      return this;
    }
    if (signum == 0) {
      return val.negate();
    }
    return signedSum(val.mag, -val.signum);
  }

  // This number plus the one of magnitude other and sign otherSignum, both
  // not zero.
  private BigInteger signedSum(int[] other, int otherSignum) {
    if (otherSignum == signum) {
      return new BigInteger(addMagnitudes(mag, other), signum);
    }
    int c = compareMagnitude(mag, other);
    if (c == 0) {
      return ZERO;
    }
    if (c > 0) {
      return new BigInteger(subtractMagnitudes(mag, other), signum);
    }
    return new BigInteger(subtractMagnitudes(other, mag), -signum);
  }

  public BigInteger multiply(BigInteger val) {
    held();
    val.held();
    if (signum == 0 || val.signum == 0) {
      return ZERO;
    }
    return new BigInteger(multiplyMagnitudes(mag, val.mag), signum * val.signum);
  }

  public BigInteger divide(BigInteger val) {
    held();
    val.held();
    if (val.signum == 0) {
      throw new ArithmeticException("BigInteger divide by zero");
    }
    return divideMagnitudes(mag, val.mag, signum * val.signum, signum)[0];
  }

  public BigInteger remainder(BigInteger val) {
    held();
    val.held();
    if (val.signum == 0) {
      throw new ArithmeticException("BigInteger divide by zero");
    }
    return divideMagnitudes(mag, val.mag, signum * val.signum, signum)[1];
  }

  public BigInteger[] divideAndRemainder(BigInteger val) {
    held();
    val.held();
    if (val.signum == 0) {
      throw new ArithmeticException("BigInteger divide by zero");
    }
    return divideMagnitudes(mag, val.mag, signum * val.signum, signum);
  }

  public BigInteger mod(BigInteger m) {
    held();
    m.held();
    if (m.signum <= 0) {
      throw new ArithmeticException("BigInteger: modulus not positive");
    }
    int[] r = divideMagnitudes(mag, m.mag, 1, 1)[1].mag;
    if (signum >= 0 || r.length == 0) {
      return new BigInteger(r, 1);
    }
    return new BigInteger(subtractMagnitudes(m.mag, r), 1);
  }

  public BigInteger pow(int exponent) {
    held();
    if (exponent < 0) {
      throw new ArithmeticException("Negative exponent");
    }
    if (signum == 0) {
      return exponent == 0 ? ONE : this;
    }
    checkSize((long) magnitudeBitLength(mag) * exponent);
    int[] result = new int[] {1};
    int[] base = mag;
    int e = exponent;
    while (e != 0) {
      if ((e & 1) != 0) {
        result = multiplyMagnitudes(result, base);
      }
      e = e >>> 1;
      if (e != 0) {
        base = multiplyMagnitudes(base, base);
      }
    }
    int sign = 1;
    if (signum < 0 && (exponent & 1) != 0) {
      sign = -1;
    }
    return new BigInteger(result, sign);
  }

  public BigInteger negate() {
    held();
    return new BigInteger(mag, -signum);
  }

  public BigInteger abs() {
    held();
    if (signum >= 0) {
      return this;
    }
    return negate();
  }

  public int signum() {
    held();
    return signum;
  }

  public BigInteger min(BigInteger val) {
    return compareTo(val) < 0 ? this : val;
  }

  public BigInteger max(BigInteger val) {
    return compareTo(val) > 0 ? this : val;
  }

  public int compareTo(BigInteger val) {
    held();
    val.held();
    if (signum == val.signum) {
      if (signum == 1) {
        return compareMagnitude(mag, val.mag);
      }
      if (signum == -1) {
        return compareMagnitude(val.mag, mag);
      }
      return 0;
    }
    return signum > val.signum ? 1 : -1;
  }

  public boolean equals(Object x) {
    held();
    if (x == this) {
      return true;
    }
    if (!(x instanceof BigInteger)) {
      return false;
    }
    BigInteger other = (BigInteger) x;
    other.held();
    if (other.signum != signum) {
      return false;
    }
    return compareMagnitude(mag, other.mag) == 0;
  }

  public int hashCode() {
    held();
    return hashOf(mag, signum);
  }

  private static int hashOf(int[] m, int signum) {
    int h = 0;
    for (int i = 0; i < m.length; i++) {
      h = (int) (31 * h + (m[i] & MASK));
    }
    return h * signum;
  }

  // ---- Bits ----

  public int bitLength() {
    held();
    return bitLengthOf(mag, signum);
  }

  private static int bitLengthOf(int[] m, int signum) {
    int n = magnitudeBitLength(m);
    if (signum < 0) {
      // The two's complement of minus a power of two needs one bit less.
      boolean pow2 = bitCountOfWord(m[0]) == 1;
      for (int i = 1; i < m.length && pow2; i++) {
        pow2 = m[i] == 0;
      }
      if (pow2) {
        n = n - 1;
      }
    }
    return n;
  }

  public int bitCount() {
    held();
    return bitCountOf(mag, signum);
  }

  private static int bitCountOf(int[] m, int signum) {
    int count = 0;
    for (int i = 0; i < m.length; i++) {
      count = count + bitCountOfWord(m[i]);
    }
    if (signum < 0) {
      // The two's complement of a negative value has the magnitude's bits
      // above its lowest set bit inverted.
      int trailing = 0;
      int j = m.length - 1;
      while (m[j] == 0) {
        trailing = trailing + 32;
        j--;
      }
      int w = m[j];
      // The bits below the lowest set one.
      trailing = trailing + bitCountOfWord((w & -w) - 1);
      count = count + trailing - 1;
    }
    return count;
  }

  public boolean testBit(int n) {
    held();
    if (n < 0) {
      throw new ArithmeticException("Negative bit address");
    }
    if (signum >= 0) {
      return magnitudeTestBit(mag, n);
    }
    // -m is ~(m - 1) in two's complement.
    int[] less = subtractMagnitudes(mag, ONE.mag);
    return !magnitudeTestBit(less, n);
  }

  public BigInteger shiftLeft(int n) {
    held();
    if (signum == 0) {
      return ZERO;
    }
    if (n > 0) {
      checkSize((long) magnitudeBitLength(mag) + n);
      return new BigInteger(shiftMagnitudeLeft(mag, n), signum);
    }
    if (n == 0) {
      return this;
    }
    return shiftRightBy(-(long) n);
  }

  public BigInteger shiftRight(int n) {
    held();
    if (signum == 0) {
      return ZERO;
    }
    if (n > 0) {
      return shiftRightBy(n);
    }
    if (n == 0) {
      return this;
    }
    long bits = -(long) n;
    checkSize(magnitudeBitLength(mag) + bits);
    return new BigInteger(shiftMagnitudeLeft(mag, (int) bits), signum);
  }

  // The value divided by 2^n, rounded down (toward minus infinity).
  private BigInteger shiftRightBy(long n) {
    int[] m = mag;
    if (n >= (long) m.length * 32) {
      if (signum >= 0) {
        return ZERO;
      }
      return valueOf(-1);
    }
    int bits = (int) n;
    int[] shifted = shiftMagnitudeRight(m, bits);
    if (signum < 0 && lowBitsSet(m, bits)) {
      shifted = addMagnitudes(shifted, ONE.mag);
    }
    return new BigInteger(shifted, signum);
  }

  public BigInteger and(BigInteger val) {
    return bitwise(val, 0);
  }

  public BigInteger or(BigInteger val) {
    return bitwise(val, 1);
  }

  public BigInteger xor(BigInteger val) {
    return bitwise(val, 2);
  }

  // and (0), or (1) or xor (2) of the two's complement words of both.
  private BigInteger bitwise(BigInteger val, int op) {
    held();
    val.held();
    int count = Math.max(wordLength(), val.wordLength());
    int[] x = twosComplement(count);
    int[] y = val.twosComplement(count);
    return ofTwosComplement(combine(x, y, op));
  }

  public BigInteger not() {
    held();
    int count = wordLength();
    int[] x = twosComplement(count);
    return ofTwosComplement(combine(x, x, 3));
  }

  // ---- Conversions ----

  public byte[] toByteArray() {
    held();
    return bytesOf(bitLengthOf(mag, signum) / 8 + 1);
  }

  // The lowest byteLen bytes of the two's complement, big-endian.
  private byte[] bytesOf(int byteLen) {
    int count = (byteLen + 3) >>> 2;
    int[] words = twosComplement(count);
    byte[] bytes = new byte[byteLen];
    for (int i = 0; i < byteLen; i++) {
      int k = byteLen - 1 - i;
      int w = words[count - 1 - (k >>> 2)];
      bytes[i] = (byte) (w >>> ((k & 3) << 3));
    }
    return bytes;
  }

  public String toString() {
    return toString(10);
  }

  public String toString(int radix) {
    held();
    if (signum == 0) {
      return "0";
    }
    int r = radix;
    if (r < Character.MIN_RADIX || r > Character.MAX_RADIX) {
      r = 10;
    }
    return digitsOf(mag, signum, r);
  }

  // The digits from the lowest up, a group of as many as an int holds per
  // division of the magnitude.
  private static String digitsOf(int[] magnitude, int signum, int r) {
    int[] m = magnitude;
    int perGroup = digitsPerInt(r);
    int groupRadix = power(r, perGroup);
    // At most one digit per bit (radix 2), and the sign.
    char[] digits = new char[magnitudeBitLength(m) + 1];
    int at = digits.length;
    while (m.length > 0) {
      int[] q = new int[m.length];
      // A group is below the group radix, an int.
      int group = (int) divideByWord(m, groupRadix, q);
      m = strip(q);
      int written = 0;
      while (group != 0 || (m.length > 0 && written < perGroup)) {
        at--;
        digits[at] = Character.forDigit(group % r, r);
        group = group / r;
        written++;
      }
    }
    if (signum < 0) {
      at--;
      digits[at] = '-';
    }
    return new String(digits, at, digits.length - at);
  }

  public int intValue() {
    held();
    return (int) lowBits(mag, signum);
  }

  public long longValue() {
    held();
    return lowBits(mag, signum);
  }

  // The lowest 64 bits of the two's complement.
  private static long lowBits(int[] m, int signum) {
    int n = m.length;
    long v = 0;
    if (n >= 1) {
      v = m[n - 1] & MASK;
    }
    if (n >= 2) {
      v = v | ((m[n - 2] & MASK) << 32);
    }
    return signum < 0 ? -v : v;
  }

  public int intValueExact() {
    held();
    if (mag.length <= 1 && bitLengthOf(mag, signum) <= 31) {
      return (int) lowBits(mag, signum);
    }
    throw new ArithmeticException("BigInteger out of int range");
  }

  public long longValueExact() {
    held();
    if (mag.length <= 2 && bitLengthOf(mag, signum) <= 63) {
      return lowBits(mag, signum);
    }
    throw new ArithmeticException("BigInteger out of long range");
  }

  // The JDK rounds to the nearest floating-point value in its own way: not
  // modelled.
  public float floatValue() {
    Quillmark.unsupported();
    return 0;
  }

  public double doubleValue() {
    Quillmark.unsupported();
    return 0;
  }
}
