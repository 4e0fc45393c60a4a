package p;

public class Outer {
    private Priv priv;
    private Priv[][] grid;
    private Keyed keyed;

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

    private static class Keyed {
        private final String key;

        private Keyed(String key) {
            this.key = key;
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
