package broken;

class Lexical {
  int x = 1 # 2;
}
