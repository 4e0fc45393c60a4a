package com.example.status;

public class Levels {
  public static Level of(int score) {
    if (score < 10) {
      return Level.LOW;
    } else if (score < 50) {
      return Level.MEDIUM;
    }
    return Level.HIGH;
  }

  public static int weight(Level level) {
    switch (level) {
      case LOW:
        return 1;
      case MEDIUM:
        return 5;
      default:
        return 10;
    }
  }

  public static String label(int code) {
    switch (code) {
      case 1:
        return "one";
      case 2:
      case 3:
        return "few";
      default:
        return "many";
    }
  }

  public static int daysIn(String month) {
    switch (month) {
      case "feb":
        return 28;
      case "apr":
      case "jun":
      case "sep":
      case "nov":
        return 30;
      default:
        return 31;
    }
  }

  public static boolean isUrgent(Level level) {
    return level == Level.HIGH;
  }
}
