public class Top {
    public static int one() {
        return 1;
    }
}
