package p;

class NativeBody {
  native void withBody() {}
}
