class Expressions {
    void m(int x, Object o) {
        int[] empty = {};
        int[] two = new int[] { 1, 2 };
        int[][] grid = new int[3][];
        long y = (long) x;
        String s = "a\tb" + '\n' + (x - 1);
        boolean b = o instanceof String && !(x > 1);
        x += -x;
        x++;
        --x;
        Class<?> c = String.class;
        java.util.List<? extends Number> l = new java.util.ArrayList<Integer>(x);
        m(grid[0][1], null);
        double d = 1.5;
        long big = 10L;
        final char q = 'q', r;
        o = java.lang.Integer.MAX_VALUE;
        boolean f = false;
        String t = (o == null ? null : o.toString());
    }
}
