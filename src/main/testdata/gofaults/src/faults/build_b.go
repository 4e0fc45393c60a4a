//go:build !go1.1

package faults

func V() int { return 2 }
