package p;

enum Coin {
  PENNY,
  DIME;

  Coin() {}
}
