package p;

public class Outer {
    private Priv priv;
    private Priv[][] grid;

    public class Inner {
        public int v;
    }

    public class Hidden {
        private Hidden() {
        }
    }

    private static class Priv {
        private int v;

        private Priv() {
        }
    }

    public int check() {
        int sum = priv == null ? 0 : priv.v;
        if (grid != null) {
            for (Priv[] row : grid) {
                for (Priv item : row) {
                    sum += item == null ? 0 : item.v;
                }
            }
        }
        return sum;
    }
}
