package p;

public class Holder {
  private final int value;

  public Holder(String text) {
    this.value = Character.getNumericValue(text.charAt(0));
  }

  public Holder(int value) {
    this.value = value;
  }

  public int value() {
    return value;
  }
}
