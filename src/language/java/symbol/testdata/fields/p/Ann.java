package p;

@interface Ann {
  int[] values() default {1, 2};

  int plain();
}
