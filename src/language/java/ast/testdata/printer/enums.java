class Enums {
    enum E { A, B }

    public enum F implements b.I, a.H {
        X, Y;

        int f() { return 1; }
    }

    enum G {
        ;

        static int count() { return 0; }
    }

    enum H {}
}
