package p;

public class Word extends Part {
  public Word() {
    super("word");
  }

  public Word(final String label) {
    super(label);
  }

  @Override
  protected String kind() {
    return "W";
  }
}
