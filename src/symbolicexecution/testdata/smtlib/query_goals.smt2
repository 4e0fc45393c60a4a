(set-option :produce-models true)
(declare-datatypes
  ((Pointer 0) (Any 0))
  (
    ((mkPointer (is-nil Bool) (@@address (_ BitVec 32)) (* Any)))
    (
      (invalidAny)
      (@Slice_int64_int32
        (@Slice_int64_int32.array (Array (_ BitVec 64) (_ BitVec 32)))
        (@Slice_int64_int32.slice-length (_ BitVec 64))))))
(define-const nil-pointer Pointer (mkPointer true #x00000000 invalidAny))

(define-fun
  is-valid-array-@Slice_int64_int32
  ((slice Any))
  Bool
  (bvule (@Slice_int64_int32.slice-length slice) #x00000000000001FF))


(define-fun
  type-constraints-@Slice_int64_int32
  ((argument Any))
  Bool
  (and
    (is-@Slice_int64_int32 argument)
    (is-valid-array-@Slice_int64_int32 argument)))
(define-funs-rec () ())

(declare-const i_0 (_ BitVec 32))
(declare-const s_0 Pointer)
(assert (ite (is-nil s_0) true (type-constraints-@Slice_int64_int32 (* s_0))))
(declare-const f_0 (Array (_ BitVec 64) (_ BitVec 32)))
(assert-soft (bvslt i_0 #x00000007) :weight 3)
(assert-soft (= i_0 #x00000005) :weight 3)
(minimize i_0)
(assert-soft (= i_0 #x00000000) :weight 2)
(assert-soft (bvslt i_0 #x00000001) :weight 1)
(maximize i_0)
(assert-soft (is-nil s_0) :weight 3)
(minimize
  (ite (is-nil s_0) #x0000000000000000 (@Slice_int64_int32.slice-length (* s_0))))
(assert
  (ite
    (is-nil s_0)
    true
    (bvsge (@Slice_int64_int32.slice-length (* s_0)) #x0000000000000000)))
(assert-soft
  (= f_0 ((as const (Array (_ BitVec 64) (_ BitVec 32))) #x00000000))
  :weight
  2)

(check-sat)
