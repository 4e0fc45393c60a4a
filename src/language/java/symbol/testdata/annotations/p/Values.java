package p;

@interface Values {
  int[] values() default {1, 2};
}
