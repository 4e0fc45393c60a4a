package p;

@interface Ann {
  int plain() default 3;

  int none();
}
