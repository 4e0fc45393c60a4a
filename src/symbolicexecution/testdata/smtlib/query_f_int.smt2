(set-option :produce-models true)
(declare-datatypes
  ((Pointer 0) (Any 0))
  (((mkPointer (is-nil Bool) (@@address (_ BitVec 32)) (* Any))) ((invalidAny))))
(define-const nil-pointer Pointer (mkPointer true #x00000000 invalidAny))


(define-funs-rec () ())

(declare-const x_0 (_ BitVec 64))
(assert (bvsgt x_0 #x0000000000000003))
(declare-const @o_0 (_ BitVec 64))
(assert (= @o_0 x_0))
(minimize x_0)

(check-sat)
(get-value (x_0 @o_0))
(get-model)
