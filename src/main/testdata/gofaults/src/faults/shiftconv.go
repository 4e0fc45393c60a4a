package faults

// Shift counts converted by the program: the conversion decides the sign.

func ShUnsignedCount(x int16, a int8) int16 {
	return x >> uint32(a)
}

func ShSignedCount(x int16, a uint16) int16 {
	if a == 175 {
		return x << int8(a)
	}
	return x
}

func ShSameType(x int8, a uint16) int8 {
	if a == 175 {
		return x << int8(a)
	}
	return x
}

func ShHeldCount(x uint32, a uint8) uint32 {
	c := int8(a)
	return x << c
}

func ShWideUnsigned(x int8, a int64) int8 {
	return x >> uint64(a)
}

// Counts of a signed type that only the translation's own casts bring to the
// shifted operand's type: a negative count still panics.

func ShSameWidth(x uint32, a int32) uint32 {
	return x >> a
}

func ShWiderSigned(x uint8, a int16) uint8 {
	return x << a
}
