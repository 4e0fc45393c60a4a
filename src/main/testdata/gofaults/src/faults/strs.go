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
