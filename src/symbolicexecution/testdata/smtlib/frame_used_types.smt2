(declare-datatypes
  ((@EColor 0))
  (((@EColor@eBlue) (@EColor@eGreen) (@EColor@eRed))))

(set-option :produce-models true)
(declare-datatypes
  ((@MapValue 1))
  ((par (TypeValue) ((@MapValueUndefined) (@MapValue (value TypeValue))))))
(declare-datatypes
  ((Pointer 0) (Any 0))
  (
    ((mkPointer (is-nil Bool) (@@address (_ BitVec 32)) (* Any)))
    (
      (invalidAny)
      (@TColor (@TColor.variant @EColor))
      (@TNode
        (@TNode.name String)
        (@TNode.grid (Array (_ BitVec 64) (Array (_ BitVec 64) (_ BitVec 32))))
        (@TNode.next Pointer)
        (@TNode.color Any)
        (@TNode.handler Pointer)
        (@TNode.count Pointer))
      (@Pointer_int32 (@Pointer_int32.value (_ BitVec 32)))
      (@Map_string22_@Slice_int64_int16
        (@Map_string22_@Slice_int64_int16.map-length (_ BitVec 8))
        (@Map_string22_@Slice_int64_int16.entries (Array String (@MapValue Pointer)))
        (@Map_string22_@Slice_int64_int16.keys (Array (_ BitVec 8) String)))
      (@Slice_int8_int32
        (@Slice_int8_int32.array (Array (_ BitVec 8) (_ BitVec 32)))
        (@Slice_int8_int32.slice-length (_ BitVec 8)))
      (@Slice_int8_int16
        (@Slice_int8_int16.array (Array (_ BitVec 8) (_ BitVec 16)))
        (@Slice_int8_int16.slice-length (_ BitVec 8)))
      (@Slice_int64_@Slice_int16_string22
        (@Slice_int64_@Slice_int16_string22.array (Array (_ BitVec 64) Pointer))
        (@Slice_int64_@Slice_int16_string22.slice-length (_ BitVec 64)))
      (@Slice_int64_int16
        (@Slice_int64_int16.array (Array (_ BitVec 64) (_ BitVec 16)))
        (@Slice_int64_int16.slice-length (_ BitVec 64)))
      (@Slice_int16_string22
        (@Slice_int16_string22.array (Array (_ BitVec 16) String))
        (@Slice_int16_string22.slice-length (_ BitVec 16))))))
(define-const nil-pointer Pointer (mkPointer true #x00000000 invalidAny))

(define-fun
  is-valid-array-@Slice_int8_int32
  ((slice Any))
  Bool
  (bvule (@Slice_int8_int32.slice-length slice) #x7F))
(define-fun
  is-valid-array-@Slice_int8_int16
  ((slice Any))
  Bool
  (bvule (@Slice_int8_int16.slice-length slice) #xFF))
(define-fun
  is-valid-array-@Slice_int16_string22
  ((slice Any))
  Bool
  (bvule (@Slice_int16_string22.slice-length slice) #x01FF))
(define-fun-rec
  is-valid-array-rec-@Slice_int64_@Slice_int16_string22
  ((slice Any) (i (_ BitVec 64)))
  Bool
  (ite
    (= i #x0000000000000000)
    true
    (and
      (ite
        (is-nil
          (select
            (@Slice_int64_@Slice_int16_string22.array slice)
            (bvsub i #x0000000000000001)))
        true
        (is-valid-array-@Slice_int16_string22
          (*
            (select
              (@Slice_int64_@Slice_int16_string22.array slice)
              (bvsub i #x0000000000000001)))))
      (is-valid-array-rec-@Slice_int64_@Slice_int16_string22
        slice
        (bvsub i #x0000000000000001)))))
(define-fun
  is-valid-array-@Slice_int64_@Slice_int16_string22
  ((slice Any))
  Bool
  (and
    (bvule
      (@Slice_int64_@Slice_int16_string22.slice-length slice)
      #x00000000000001FF)
    (is-valid-array-rec-@Slice_int64_@Slice_int16_string22
      slice
      (@Slice_int64_@Slice_int16_string22.slice-length slice))))
(define-fun
  is-valid-array-@Slice_int64_int16
  ((slice Any))
  Bool
  (bvule (@Slice_int64_int16.slice-length slice) #x00000000000001FF))


(define-fun
  type-constraints-string22
  ((argument String))
  Bool
  (< (str.len argument) 256))
(define-fun
  type-constraints-@TColor
  ((argument Any))
  Bool
  (is-@TColor argument))
(define-fun
  type-constraints-@Pointer_int32
  ((argument Any))
  Bool
  (is-@Pointer_int32 argument))
(define-fun
  type-constraints-@Map_string22_@Slice_int64_int16
  ((argument Any))
  Bool
  (is-@Map_string22_@Slice_int64_int16 argument))
(define-fun
  type-constraints-@Slice_int8_int32
  ((argument Any))
  Bool
  (and
    (is-@Slice_int8_int32 argument)
    (is-valid-array-@Slice_int8_int32 argument)))
(define-fun
  type-constraints-@Slice_int8_int16
  ((argument Any))
  Bool
  (and
    (is-@Slice_int8_int16 argument)
    (is-valid-array-@Slice_int8_int16 argument)))
(define-fun
  type-constraints-@Slice_int64_@Slice_int16_string22
  ((argument Any))
  Bool
  (and
    (is-@Slice_int64_@Slice_int16_string22 argument)
    (is-valid-array-@Slice_int64_@Slice_int16_string22 argument)))
(define-fun
  type-constraints-@Slice_int64_int16
  ((argument Any))
  Bool
  (and
    (is-@Slice_int64_int16 argument)
    (is-valid-array-@Slice_int64_int16 argument)))
(define-fun
  type-constraints-@Slice_int16_string22
  ((argument Any))
  Bool
  (and
    (is-@Slice_int16_string22 argument)
    (is-valid-array-@Slice_int16_string22 argument)))
(define-funs-rec
  ((type-constraints-@TNode ((argument Any)) Bool))
  (
    (and
      (is-@TNode argument)
      (and
        (type-constraints-string22 (@TNode.name argument))
        (type-constraints-@TColor (@TNode.color argument))
        (is-nil (@TNode.handler argument))
        (ite
          (is-nil (@TNode.count argument))
          true
          (type-constraints-@Pointer_int32 (* (@TNode.count argument))))))))

(declare-const n_0 Pointer)
(assert (ite (is-nil n_0) true (type-constraints-@TNode (* n_0))))
(assert (>= (str.len (@TNode.name (* n_0))) 0))
(assert (< (str.len (@TNode.name (* n_0))) 256))
(declare-const k_0 Pointer)
(assert (ite (is-nil k_0) true (type-constraints-@Pointer_int32 (* k_0))))
(declare-const m_0 Pointer)
(assert
  (ite
    (is-nil m_0)
    true
    (type-constraints-@Map_string22_@Slice_int64_int16 (* m_0))))
(declare-const a_0 Pointer)
(assert (ite (is-nil a_0) true (type-constraints-@Slice_int8_int32 (* a_0))))
(declare-const b_0 Pointer)
(assert (ite (is-nil b_0) true (type-constraints-@Slice_int8_int16 (* b_0))))
(declare-const c_0 Pointer)
(assert
  (ite
    (is-nil c_0)
    true
    (type-constraints-@Slice_int64_@Slice_int16_string22 (* c_0))))
(declare-const d_0 Pointer)
(assert (ite (is-nil d_0) true (type-constraints-@Slice_int64_int16 (* d_0))))
(assert (not (is-nil n_0)))

(check-sat)
