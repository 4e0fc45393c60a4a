package faults

// Strings sliced with bounds of other integer types than int: each bound is
// checked by its own value.

func SliceFromSmall(s string, a int8) string {
	return s[a:]
}

func SliceMixedBounds(s string, a uint8, b int16) string {
	return s[a:b]
}

func SliceToWide(s string, b uint64) string {
	return s[:b]
}
