package p;

public class Holder {
  private final int value;

  public Holder(String text) {
    this.value = Character.digit(text.charAt(0), 10);
  }

  public Holder(int value) {
    this.value = value;
  }

  public int value() {
    return value;
  }
}
