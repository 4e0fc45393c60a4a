package faults

func E1() string {
	return "é"
}

func E2() string {
	return "\u00e9"
}

func E3() string {
	return "\xc3\xa9"
}

func IsE(s string) bool {
	return s == "é"
}

func FF() string {
	return "\xff€"
}

// Lengths, indexes and slices of non-ASCII literals count bytes.
func LenE() int {
	return len("é")
}

func LenEuro() int {
	return len("€")
}

func SameLenAsE(s string) bool {
	return len(s) == len("é")
}

func TailOfEa(i int) string {
	return "éa"[i:]
}

func ByteOfEuro(i int) byte {
	return "€"[i]
}
