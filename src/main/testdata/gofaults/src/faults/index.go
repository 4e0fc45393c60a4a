package faults

// ByteAt indexes a string with an index of another integer type than int.
func ByteAt(s string, i int8) byte {
	return s[i]
}
