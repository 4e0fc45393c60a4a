//go:build plan9
// +build plan9

package faults

func Old() int { return 9 }
