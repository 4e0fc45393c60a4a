// Coverage feedback for libFuzzer from code built with g++: g++ instruments
// every block with a call to __sanitizer_cov_trace_pc, which the libFuzzer
// runtime no longer accepts, so this file counts the calling addresses (hashed)
// in a table of 8-bit counters that libFuzzer reads as its coverage. The
// definition replaces the runtime's (linked with --allow-multiple-definition);
// this file itself must not be instrumented.
#include <cstddef>
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* stop);

namespace {
constexpr size_t kCounters = size_t{1} << 16;
uint8_t counters[kCounters];

[[gnu::constructor]] void registerCounters() { __sanitizer_cov_8bit_counters_init(counters, counters + kCounters); }
}  // namespace

extern "C" {
[[gnu::no_sanitize_address]] void __sanitizer_cov_trace_pc() {
  auto pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  ++counters[(pc ^ (pc >> 16)) & (kCounters - 1)];
}
// Floating-point comparisons: libFuzzer has no use for them.
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}
}
