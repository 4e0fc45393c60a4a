package java.lang;

// The support class that stub bodies call, as far as the compiler needs it.
public final class Quillmark {
	private Quillmark() {}

	public static void evaluatePartialPath() {}

	public static void unsupported() {}

	public static Object unsupportedObject() {
		return null;
	}
}
