package p;

// A builder whose type variable is bounded by its own class.
public class Counter<B extends Counter<B>> {
    int step = 1;

    @SuppressWarnings("unchecked")
    public B setStep(final int step) {
        this.step = step > 0 ? step : 1;
        return (B) this;
    }

    public int next(final int x) {
        return x + step;
    }
}
