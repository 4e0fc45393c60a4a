// Linked into every test executable of a sanitizer build: the defaults of
// AddressSanitizer there, so that a test run by hand finds what CI finds
// (ASAN_OPTIONS still overrides them).
//
// detect_stack_use_after_return: stack memory used after its function
// returned. Without it such a fault goes unseen in an unoptimised build, where
// the dead frame keeps its values, and shows only in an optimised build.
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=1"; }
