package p;

// A default method that some classes declare anew.
public interface Figure {
    default int sides() {
        return 5;
    }
}
