package fixture

// The user's imports: testify under a name of its own, a blank and a dot import.
import (
	"testing"

	a "github.com/stretchr/testify/assert" // the user's name
	. "go-lib"
	_ "unicode/utf8"
)

// helper is the user's own.
func helper() int {
	one := 1

	return one // one
}

var _ = Vec{} // the dot import in use

// TestNeg is the user's table of Neg's cases.
func TestNeg(t *testing.T) {
	type testCase struct {
		Name string

		X int64

		ExpectedInt64 int64
	}

	validate := func(t *testing.T, tc testCase) {
		t.Run(tc.Name, func(t *testing.T) {
			a.Equal(t, tc.ExpectedInt64, Neg(tc.X))
		})
	}

	validate(t, testCase{X: 1, ExpectedInt64: -1})

	// More cases follow.
}

// TestHalf is written by hand.
func TestHalf(t *testing.T) {
	if int(Half(4)) != helper()+1 {
		t.Fail()
	}
}
