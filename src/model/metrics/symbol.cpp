// Printing and JSON of the exploration metrics.
#include "model/metrics/symbol.h"

#include <nlohmann/json.hpp>

namespace quillmark::model::metrics {

// The measures are reset by name, so a new one that varies between runs needs its own line here or
// it survives the reset.
void Symbol::ResetNondeterministicMetrics() {
  SolverTime = 0;
  SolverMemoryUsage = 0;
  SchedulerTime = 0;
  ExecutionTime = 0;
  PathHandlingTimeAverage = 0;
}

// Wrapping the record in Pointer puts the "&" before the type name, so the text starts with
// "Metrics: &metrics.Symbol{".
std::string Symbol::String() const {
  return "Metrics: " + base::PrettyFormat(base::PrettyValue::Pointer(ToPretty()));
}

base::PrettyValue Symbol::ToPretty() const {
  using base::PrettyValue;
  // The three durations carry the type name time.Duration, while SolverMemoryUsage and the average
  // go out without one.
  return PrettyValue::Record(
      "metrics.Symbol",
      {
          {"GeneratedPaths", PrettyValue::Uint(GeneratedPaths)},
          {"ScheduledPaths", PrettyValue::Uint(ScheduledPaths)},
          {"ClosedPaths", PrettyValue::Uint(ClosedPaths)},
          {"UNSATPaths", PrettyValue::Uint(UNSATPaths)},
          {"WastedPaths", PrettyValue::Uint(WastedPaths)},
          {"DuplicatedTests", PrettyValue::Uint(DuplicatedTests)},
          {"SolverCalls", PrettyValue::Uint(SolverCalls)},
          {"SolverTime", PrettyValue::Int(SolverTime, "time.Duration")},
          {"SolverMemoryUsage", PrettyValue::Int(SolverMemoryUsage)},
          {"SchedulerTime", PrettyValue::Int(SchedulerTime, "time.Duration")},
          {"ExecutionTime", PrettyValue::Int(ExecutionTime, "time.Duration")},
          {"PathHandlingTimeAverage", PrettyValue::Float(PathHandlingTimeAverage)},
          {"OptimizedLoops", PrettyValue::Uint(OptimizedLoops)},
          {"NonOptimizedLoops", PrettyValue::Uint(NonOptimizedLoops)},
      });
}

// Zeros are written too. The keys are the names ReadJson looks up, so renaming one here alone
// would make ReadJson skip that field without an error.
void Symbol::WriteJson(base::JsonWriter& w) const {
  w.BeginObject();
  w.Key("GeneratedPaths").Uint(GeneratedPaths);
  w.Key("ScheduledPaths").Uint(ScheduledPaths);
  w.Key("ClosedPaths").Uint(ClosedPaths);
  w.Key("UNSATPaths").Uint(UNSATPaths);
  w.Key("WastedPaths").Uint(WastedPaths);
  w.Key("DuplicatedTests").Uint(DuplicatedTests);
  w.Key("SolverCalls").Uint(SolverCalls);
  w.Key("SolverTime").Int(SolverTime);
  w.Key("SolverMemoryUsage").Int(SolverMemoryUsage);
  w.Key("SchedulerTime").Int(SchedulerTime);
  w.Key("ExecutionTime").Int(ExecutionTime);
  w.Key("PathHandlingTimeAverage").Float(PathHandlingTimeAverage);
  w.Key("OptimizedLoops").Uint(OptimizedLoops);
  w.Key("NonOptimizedLoops").Uint(NonOptimizedLoops);
  w.EndObject();
}

base::ErrorPtr Symbol::ReadJson(const nlohmann::json& v) {
  // A JSON null counts as nothing to read and leaves the record as it was.
  if (v.is_null()) return nullptr;
  if (!v.is_object()) return base::NewError("json: cannot read a value that is not an object as a metrics.Symbol");
  // Missing and null members both give nullptr. The pointer refers into v, so it must not outlive
  // v.
  auto field = [&](const char* name) -> const nlohmann::json* {
    auto it = v.find(name);
    return it == v.end() || it->is_null() ? nullptr : &*it;
  };
  // An absent field keeps its current value. The type of out picks the conversion, and the
  // reference must be stripped because get needs a plain type such as uint64_t.
  auto number = [&](const char* name, auto& out) -> base::ErrorPtr {
    const auto* f = field(name);
    if (f == nullptr) return nullptr;
    if (!f->is_number()) return base::NewError(std::string("json: cannot read a value that is not a number as metrics.Symbol.") + name);
    out = f->get<std::remove_reference_t<decltype(out)>>();
    return nullptr;
  };
  // The braced list runs the reads from left to right before the loop sees the first error. With a
  // string in ClosedPaths, SolverTime is still stored, and then the ClosedPaths error is returned.
  for (auto err : {number("GeneratedPaths", GeneratedPaths), number("ScheduledPaths", ScheduledPaths),
                   number("ClosedPaths", ClosedPaths), number("UNSATPaths", UNSATPaths),
                   number("WastedPaths", WastedPaths), number("DuplicatedTests", DuplicatedTests),
                   number("SolverCalls", SolverCalls), number("SolverTime", SolverTime),
                   number("SolverMemoryUsage", SolverMemoryUsage), number("SchedulerTime", SchedulerTime),
                   number("ExecutionTime", ExecutionTime), number("PathHandlingTimeAverage", PathHandlingTimeAverage),
                   number("OptimizedLoops", OptimizedLoops), number("NonOptimizedLoops", NonOptimizedLoops)}) {
    if (err != nullptr) return err;
  }
  return nullptr;
}

}  // namespace quillmark::model::metrics
