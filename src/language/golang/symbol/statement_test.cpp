// Go statements as model statements: tests on real type-checked Go (see
// test_workspace.h).
