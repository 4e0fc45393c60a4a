package p;

import java.util.Locale;

public class Tables {
    private static final String[] DAYS = {"MON", "TUE", "WED", "THU", "FRI"};
    private static final String[] MONTHS = {"JAN", "FEB", "MAR", "APR"};
    private static final String VOWELS = "AEIOU";

    public static String day(int i) {
        if (i < 0 || i >= DAYS.length) {
            return "none";
        }
        return DAYS[i];
    }

    public static boolean startsWithVowel(String s) {
        if (s == null || s.isEmpty()) {
            return false;
        }
        return VOWELS.indexOf(s.toUpperCase(Locale.ENGLISH).charAt(0)) >= 0;
    }

    public static int monthCount() {
        return MONTHS.length;
    }

    public static int clamp(int x) {
        if (x < 0) {
            return 0;
        }
        return x > 9 ? 9 : x;
    }
}
