(declare-datatypes
  ((@MapValue 1))
  ((par (TypeValue) ((@MapValueUndefined) (@MapValue (value TypeValue))))))
(define-fun-rec
  exists-key-in-map-rec-@Map_string22_bool1
  ((key String) (name Any) (keyIndex (_ BitVec 8)))
  Bool
  (ite
    (bvuge keyIndex (@Map_string22_bool1.map-length name))
    false
    (ite
      (= (select (@Map_string22_bool1.keys name) keyIndex) key)
      true
      (exists-key-in-map-rec-@Map_string22_bool1 key name (bvadd keyIndex #x01)))))
(define-fun-rec
  exists-key-in-map-rec-@Map_string22_int32
  ((key String) (name Any) (keyIndex (_ BitVec 8)))
  Bool
  (ite
    (bvuge keyIndex (@Map_string22_int32.map-length name))
    false
    (ite
      (= (select (@Map_string22_int32.keys name) keyIndex) key)
      true
      (exists-key-in-map-rec-@Map_string22_int32 key name (bvadd keyIndex #x01)))))

(define-fun-rec
  replace-all-characters-in-string-rec
  ((s String) (old (_ BitVec 8)) (new (_ BitVec 8)))
  String
  (ite
    (str.contains s (str.from_code ((_ bv2int 8) old)))
    (replace-all-characters-in-string-rec
      (str.replace
        s
        (str.from_code ((_ bv2int 8) old))
        (str.from_code ((_ bv2int 8) new)))
      old
      new)
    s))
(define-fun
  replace-all-characters-in-string
  ((s String) (old (_ BitVec 8)) (new (_ BitVec 8)))
  String
  (ite
    (= old new)
    s
    (let
      ((t (replace-all-characters-in-string-rec s old new)))
      (ite (str.contains t (str.from_code ((_ bv2int 8) old))) "" t))))
