class Statements {
    int m(int[] values) {
        try {
        } catch (Exception e) {
            m(values);
        }
        try {
            m(values);
        } catch (IllegalStateException e) {
        } catch (RuntimeException e) {
            m(null);
        } finally {
            m(null);
        }
        if (values == null) {
            m(null);
        } else if (values.length == 0) {
            m(values);
        } else {
            m(values);
        }
        if (values.length > 3) {
        }
        if (values.length > 3)
            m(null);
        else
            m(values);
        if (values.length > 4)
            m(null);
        else if (values.length > 5)
            m(values);
        for (;;) {
        }
        for (int i = 0, j = 1; i < j; i++, j--)
            m(values);
        for (int v : values) {
            m(null);
        }
        {
        }
        return values.length;
    }
}
