package p;

import java.util.Objects;

// A codec's shared part: the text it was made with.
abstract class Part {
  protected final String label;

  Part(final String label) {
    this.label = Objects.requireNonNull(label, "label");
  }

  protected abstract String kind();

  public String getLabel() {
    return label;
  }

  public int size() {
    return label.length() + kind().length();
  }
}
