package d;

class Café {
}
