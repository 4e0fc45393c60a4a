(declare-const s_0 String)
(assert (= s_0 "hi"))
(assert (type-constraints-string22 s_0))
(assert (>= (str.len s_0) 0))
(assert
  (and (< (str.len s_0) 256) (str.in_re s_0 (re.* (re.range "\u{0}" "\u{ff}")))))
(declare-const p_0 Pointer)
(assert (is-nil p_0))
(assert (ite (is-nil p_0) true (type-constraints-@Pointer_string22 (* p_0))))
(assert (>= (str.len (@Pointer_string22.value (* p_0))) 0))
(assert
  (and
    (< (str.len (@Pointer_string22.value (* p_0))) 256)
    (str.in_re
      (@Pointer_string22.value (* p_0))
      (re.* (re.range "\u{0}" "\u{ff}")))))
(declare-const o_0 Any)
(assert (type-constraints-@TS o_0))
(assert (>= (str.len (@TS.first o_0)) 0))
(assert
  (and
    (< (str.len (@TS.first o_0)) 256)
    (str.in_re (@TS.first o_0) (re.* (re.range "\u{0}" "\u{ff}")))))
(assert (>= (str.len (@TS.last o_0)) 0))
(assert
  (and
    (< (str.len (@TS.last o_0)) 256)
    (str.in_re (@TS.last o_0) (re.* (re.range "\u{0}" "\u{ff}")))))
(declare-const i_0 (_ BitVec 32))
(assert (bvsgt i_0 #x00000003))
