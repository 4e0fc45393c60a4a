package a;

class Bad {
}
