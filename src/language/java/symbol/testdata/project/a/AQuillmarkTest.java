package a;

class AQuillmarkTest {
}
