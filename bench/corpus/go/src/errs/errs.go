// Package errs holds functions that report failures as errors.
package errs

import (
	"errors"
	"fmt"
)

// ParsePercent parses a number from 0 to 100.
func ParsePercent(s string) (int, error) {
	if len(s) == 0 {
		return 0, errors.New("empty")
	}
	n := 0
	for i := 0; i < len(s); i++ {
		if s[i] < '0' || s[i] > '9' {
			return 0, fmt.Errorf("bad digit %q", s[i])
		}
		n = n*10 + int(s[i]-'0')
		if n > 100 {
			return 0, errors.New("above 100")
		}
	}
	return n, nil
}

// SafeDiv divides or reports division by zero.
func SafeDiv(a, b int) (int, error) {
	if b == 0 {
		return 0, errors.New("division by zero")
	}
	return a / b, nil
}

// Check returns an error for a negative value.
func Check(v int) error {
	if v < 0 {
		return errors.New("negative")
	}
	return nil
}

// Must returns v or panics for a negative value.
func Must(v int) int {
	if v < 0 {
		panic("negative value")
	}
	return v
}

// Validate reports which of the three limits age violates, as a code.
func Validate(age int) int {
	if age < 0 {
		return 1
	}
	if age > 150 {
		return 2
	}
	return 0
}
