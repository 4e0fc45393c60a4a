package com.example.sound;

// Fields whose values come from their initializers and from a private
// constructor: an expected object made through that constructor must get
// back every field the test wants at its default.
public class Initialized {
  private static final int LIMIT = 20;

  private boolean enabled = true;
  private int limit = LIMIT;
  private String label;

  private Initialized() {
    label = "none";
  }

  public static Initialized create() {
    return new Initialized();
  }

  public Initialized setEnabled(final boolean enabled) {
    this.enabled = enabled;
    return this;
  }

  public Initialized setLimit(final int limit) {
    this.limit = limit;
    return this;
  }

  public Initialized setLabel(final String label) {
    this.label = label;
    return this;
  }
}
