package p;

class P {
}
