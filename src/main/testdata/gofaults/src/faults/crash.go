package faults

import (
	"bytes"
	"strings"
)

func Join(a, b string) string {
	var out *strings.Builder
	if a == "" {
		return b
	}
	_ = out
	return a + b
}

func Buf(n int) int {
	var b *bytes.Buffer
	_ = b
	if n > 3 {
		return 1
	}
	return 0
}

func Plain(n int) int {
	if n > 10 {
		return 1
	}
	return 2
}
