// Scope clone benchmark: what a path fork costs when the dependency level
// holds many library declarations, and what fresh temporary names cost when
// many are bound already. Prints microseconds per operation for each size; a
// figure that grows with the size shows work proportional to it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "model/ast/kinds.h"
#include "model/ast/package.h"
#include "model/ast/scope.h"
#include "model/ast/temporary.h"

using namespace quillmark::model::ast;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kDeclarationsPerPackage = 100;

std::shared_ptr<TypeStruct> makeStruct(const std::string& name) {
  auto s = std::make_shared<TypeStruct>();
  s->Name = name;
  return s;
}

// A scope laid out as the declaration cache leaves it: the outermost level is
// the dependency level with `count` declarations in packages of 100, all of
// them looked up once (so they are bound), then a global and a function level.
// `unloaded` gets one more package whose declaration no lookup has touched.
Scope makeScope(int count, std::vector<std::string>& unloaded) {
  Scope scope = NewScope();
  scope.MarkDependency();
  SymbolTable table;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string path = "lib/p" + std::to_string(i / kDeclarationsPerPackage);
    auto pkg = table.CreatePackageIfNotExists(path);
    std::string name = path + "/T" + std::to_string(i);
    pkg->Declarations.push_back(makeStruct(name));
    names.push_back(name);
  }
  // Packages whose declarations stay unloaded until a clone asks for them.
  for (size_t k = 0; k < unloaded.size(); ++k) {
    std::string path = "fresh/q" + std::to_string(k);
    auto pkg = table.CreatePackageIfNotExists(path);
    unloaded[k] = path + "/U";
    pkg->Declarations.push_back(makeStruct(unloaded[k]));
  }
  scope.AddDependency(table);
  for (const auto& name : names) {
    if (scope.Get(name) == nullptr) std::abort();
  }
  scope.Push();
  scope.MarkGlobal();
  scope.Push();
  return scope;
}

template <class F>
double microsecondsPer(int repetitions, F&& f) {
  auto start = Clock::now();
  for (int i = 0; i < repetitions; ++i) f(i);
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / repetitions;
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (repetitions <= 0) repetitions = 2000;
  auto variable = std::make_shared<Variable>();
  variable->Name = "local";

  std::printf("%-34s %12s %12s %12s\n", "microseconds per operation", "N=500", "N=5000", "N=50000");
  double forkLocal[3], forkDependency[3], forkLoad[3];
  const int sizes[3] = {500, 5000, 50000};
  for (int s = 0; s < 3; ++s) {
    std::vector<std::string> unloaded(static_cast<size_t>(repetitions));
    Scope scope = makeScope(sizes[s], unloaded);
    // A fork whose path binds one local name.
    forkLocal[s] = microsecondsPer(repetitions, [&](int) {
      Scope clone = scope.Clone();
      clone.Add("local", variable);
    });
    // A fork whose path binds one name in the dependency level itself.
    forkDependency[s] = microsecondsPer(repetitions, [&](int) {
      Scope clone = scope.Clone();
      clone.UnmarkGlobal();
      clone.PopToScopeLevel(1);
      clone.Add("dependencyLocal", variable);
    });
    // A fork whose path meets a library declaration for the first time.
    forkLoad[s] = microsecondsPer(repetitions, [&](int i) {
      Scope clone = scope.Clone();
      if (clone.Get(unloaded[static_cast<size_t>(i)]) == nullptr) std::abort();
    });
  }
  std::printf("%-34s %12.2f %12.2f %12.2f\n", "clone + bind a local name", forkLocal[0], forkLocal[1], forkLocal[2]);
  std::printf("%-34s %12.2f %12.2f %12.2f\n", "clone + bind in dependency level", forkDependency[0],
              forkDependency[1], forkDependency[2]);
  std::printf("%-34s %12.2f %12.2f %12.2f\n", "clone + load a library declaration", forkLoad[0], forkLoad[1],
              forkLoad[2]);

  // Fresh temporaries: the cost of one more when T temporaries are bound.
  // (Fewer than N: filling a scope with names probed from the first one up is
  // quadratic where the choice of a name is not O(1).)
  const int temporaries[3] = {100, 1000, 10000};
  std::printf("%-34s %12s %12s %12s\n", "", "T=100", "T=1000", "T=10000");
  double temporary[3];
  for (int s = 0; s < 3; ++s) {
    Scope scope = NewScope();
    scope.Push();
    for (int i = 0; i < temporaries[s]; ++i) (void)TemporaryVariableForType(scope, nullptr);
    temporary[s] = microsecondsPer(repetitions, [&](int) { (void)TemporaryVariableForType(scope, nullptr); });
  }
  std::printf("%-34s %12.2f %12.2f %12.2f\n", "one more temporary name", temporary[0], temporary[1], temporary[2]);
  return 0;
}
