package y;

class Y {}
