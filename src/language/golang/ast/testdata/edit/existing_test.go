// Tests written by hand; generated tests join them.
package calc

import "testing"

// TestOld is a hand-written test.
func TestOld(t *testing.T) {
	// First check.
	if Add(1, 2) != 3 {
		t.Fatal("wrong")
	}


	validate := func(x int) {   // keeps this comment
		_ = x
	}

	/* a block
	   comment */
	validate(1)
}

func helper()   int { return 1 }   // trailing comment
