(define-fun
  is-valid-array-@Slice_int64_int32
  ((slice Any))
  Bool
  (bvule (@Slice_int64_int32.slice-length slice) #x00000000000001FF))
(define-fun-rec
  is-valid-array-rec-@Slice_int64_@Slice_int64_int32
  ((slice Any) (i (_ BitVec 64)))
  Bool
  (ite
    (= i #x0000000000000000)
    true
    (and
      (ite
        (is-nil
          (select
            (@Slice_int64_@Slice_int64_int32.array slice)
            (bvsub i #x0000000000000001)))
        true
        (is-valid-array-@Slice_int64_int32
          (*
            (select
              (@Slice_int64_@Slice_int64_int32.array slice)
              (bvsub i #x0000000000000001)))))
      (is-valid-array-rec-@Slice_int64_@Slice_int64_int32
        slice
        (bvsub i #x0000000000000001)))))
(define-fun
  is-valid-array-@Slice_int64_@Slice_int64_int32
  ((slice Any))
  Bool
  (and
    (bvule (@Slice_int64_@Slice_int64_int32.slice-length slice) #x00000000000001FF)
    (is-valid-array-rec-@Slice_int64_@Slice_int64_int32
      slice
      (@Slice_int64_@Slice_int64_int32.slice-length slice))))
(define-fun
  is-valid-array-@Slice_int8_string22
  ((slice Any))
  Bool
  (bvule (@Slice_int8_string22.slice-length slice) #x7F))

