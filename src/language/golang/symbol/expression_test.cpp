// Go expressions and calls as model expressions: tests on real type-checked
// Go (see test_workspace.h).
