package lib

// The receiver's type is declared in a later file.
func (l Later) Touch() {}
