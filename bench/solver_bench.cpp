// Solver connection benchmark: the same small queries through a fresh solver
// process per query and through the kept process of the Z3 process layer.
// Prints both times, their ratio, whether every answer was the same, and the
// two costs the ratio depends on: starting a solver process, and the solver's
// own "(reset)" between queries of a kept process.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "executil/executil.h"
#include "executil/process.h"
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

executil::Command solverCommand(const solver::Z3Program& program, std::string input) {
  executil::Command command;
  command.Cmd.push_back(program.path);
  command.Cmd.insert(command.Cmd.end(), program.arguments.begin(), program.arguments.end());
  command.Input = std::move(input);
  command.Capture = true;
  command.IgnoreExitError = true;
  command.Timeout = std::chrono::seconds(240);
  return command;
}

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Milliseconds to start a solver process, have it read input and end it.
double processMilliseconds(const solver::Z3Program& program, const std::string& input, int count) {
  auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    executil::Command command = solverCommand(program, input);
    (void)executil::Run(command);
  }
  return 1000 * since(start) / count;
}

// Milliseconds that the solver's "(reset)" adds to a query in a kept process:
// round trips of an echo with and without a reset before it. Each reset
// follows a small solved query, as between the engine's queries; the query is
// in both rounds, so only the reset differs.
double resetMilliseconds(const solver::Z3Program& program, int count) {
  auto started = solver::StartZ3Process(program);
  if (!started.ok()) return -1;
  executil::Process& process = *started.value;
  auto round = [&](bool reset) {
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
      std::string marker = "@@m" + std::to_string(i) + "\n";
      std::string input = "(push)\n(declare-const x Int)\n(assert (> x " + std::to_string(i) + "))\n(check-sat)\n";
      input += reset ? "(reset)\n" : "(pop)\n";
      input += "(echo \"" + marker.substr(0, marker.size() - 1) + "\")\n";
      executil::ExchangeOptions exchange;
      exchange.input = input;
      exchange.done = [&](std::string_view out) {
        return out.size() >= marker.size() && out.substr(out.size() - marker.size()) == marker;
      };
      (void)process.Exchange(exchange);
    }
    return since(start);
  };
  (void)round(false);  // warm up
  double without = round(false);
  double with = round(true);
  return 1000 * (with - without) / count;
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 200;
  if (count <= 0) count = 200;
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
    executil::Command command = solverCommand(program.value, query);
    auto run = executil::Run(command);
    freshAnswers.push_back(run.ok() && run.value ? run.value->StdOut : "run failed: " + base::ErrorText(run.err));
  }
  double fresh = since(start);

  // The process layer alone: every query reaches the solver.
  solver::Z3 z3(program.value, 240);
  int differences = 0;
  start = Clock::now();
  for (size_t i = 0; i < queries.size(); ++i) {
    auto result = z3.SolveSMTLibv2(queries[i]);
    if (result.err || result.output != freshAnswers[i]) ++differences;
  }
  double kept = since(start);

  std::printf("queries:              %d\n", count);
  std::printf("fresh process/query:  %.3f s (%.1f ms per query)\n", fresh, 1000 * fresh / count);
  std::printf("kept process:         %.3f s (%.1f ms per query)\n", kept, 1000 * kept / count);
  std::printf("speed-up:             %.1fx\n", fresh / kept);
  std::printf("answers that differ:  %d\n", differences);
  // A fresh process pays its start and, at its first check, the solver's own
  // set-up; a kept process pays both once.
  std::printf("process start:        %.1f ms\n", processMilliseconds(program.value, std::string(), count));
  std::printf("start + (check-sat):  %.1f ms\n", processMilliseconds(program.value, "(check-sat)\n", count));
  std::printf("(reset):              %.1f ms\n", resetMilliseconds(program.value, count));
  return differences == 0 ? 0 : 2;
}
