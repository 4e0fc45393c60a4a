package p;

import java.util.Objects;

// A codec that checks its policy; the plain one takes the class's default.
public abstract class Codec {
  protected static final Policy DEFAULT = Policy.LENIENT;
  private final Policy policy;

  protected Codec() {
    this(DEFAULT);
  }

  protected Codec(final Policy policy) {
    this.policy = Objects.requireNonNull(policy, "policy");
  }

  public boolean isStrict() {
    return policy == Policy.STRICT;
  }

  public static class Plain extends Codec {
    public Plain() {}
  }
}
