// Solver connection benchmark: the same small queries through a fresh solver
// process per query and through the kept process of solver::Z3. Prints both
// times, their ratio, and whether every answer was the same.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "executil/executil.h"
#include "solver/z3.h"

using namespace quillmark;
using Clock = std::chrono::steady_clock;

namespace {

// Query i: a mix of bit-vector, string and array constraints, satisfiable or
// not, with value requests and a model as the engine asks for them.
std::string makeQuery(int i) {
  std::string n = std::to_string(i);
  std::string q = "(set-option :produce-models true)\n";
  q += "(declare-const x (_ BitVec 32))\n(declare-const y (_ BitVec 32))\n";
  q += "(declare-const s String)\n(declare-const a (Array (_ BitVec 64) (_ BitVec 8)))\n";
  q += "(assert (bvsgt x #x" + std::string(8 - std::min<size_t>(8, n.size()), '0') + n + "))\n";
  q += "(assert (= y (bvmul x #x00000003)))\n";
  q += "(assert (= (str.len s) " + std::to_string(i % 7) + "))\n";
  q += "(assert (= (select a #x0000000000000001) ((_ extract 7 0) x)))\n";
  if (i % 5 == 0) q += "(assert (bvslt x #x00000000))\n(assert (bvsgt x #x00000000))\n";  // unsat
  q += "(check-sat)\n(get-value (x y s a))\n(get-model)\n";
  return q;
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 200;
  auto program = solver::LocateZ3();
  if (!program.ok()) {
    std::fprintf(stderr, "no solver: %s\n", base::ErrorText(program.err).c_str());
    return 1;
  }
  std::vector<std::string> queries;
  for (int i = 0; i < count; ++i) queries.push_back(makeQuery(i));

  std::vector<std::string> freshAnswers;
  auto start = Clock::now();
  for (const auto& query : queries) {
    executil::Command command;
    command.Cmd.push_back(program.value.path);
    command.Cmd.insert(command.Cmd.end(), program.value.arguments.begin(), program.value.arguments.end());
    command.Input = query;
    command.Capture = true;
    command.IgnoreExitError = true;
    command.Timeout = std::chrono::seconds(240);
    auto run = executil::Run(command);
    freshAnswers.push_back(run.ok() && run.value ? run.value->StdOut : "run failed: " + base::ErrorText(run.err));
  }
  double fresh = std::chrono::duration<double>(Clock::now() - start).count();

  solver::Z3 z3(program.value, 240);
  int differences = 0;
  start = Clock::now();
  for (size_t i = 0; i < queries.size(); ++i) {
    auto result = z3.SolveSMTLibv2(queries[i]);
    if (result.err || result.output != freshAnswers[i]) ++differences;
  }
  double kept = std::chrono::duration<double>(Clock::now() - start).count();

  std::printf("queries:              %d\n", count);
  std::printf("fresh process/query:  %.3f s (%.1f ms per query)\n", fresh, 1000 * fresh / count);
  std::printf("kept process:         %.3f s (%.1f ms per query)\n", kept, 1000 * kept / count);
  std::printf("speed-up:             %.1fx\n", fresh / kept);
  std::printf("answers that differ:  %d\n", differences);
  return differences == 0 ? 0 : 2;
}
