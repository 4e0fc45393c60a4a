package p;

abstract class InExpression {
  int value;

  abstract InExpression next();

  int inExpression() {
    return next().value += 1;
  }
}
