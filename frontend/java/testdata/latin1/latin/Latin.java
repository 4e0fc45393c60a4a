package latin;

class Latin {
  String word = "café";
}
