// The basic test style: every test is a test function of its own that
// declares the receiver and the arguments, calls the function once and
// compares every result (and a pointer receiver's state) with assert.Equal.
#include <unicode/uchar.h>

#include <set>

#include "base/strconv.h"

#include "language/golang/unittest/styler_internal.h"
#include "log/log.h"
#include "model/ast/names.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/projecttest.h"

namespace quillmark::language::golang::unittest {

namespace m = model::ast;
namespace errs = model::errors;
using base::ErrorPtr;

namespace {

// Derives the variable names of one generated test from the function under test. The symbol must
// have a Function, which AddTest checks before it builds a namer. ReceiverName also needs a
// Receiver, so it is called only for methods.
class VariableNamerBasic final : public VariableNamer {
 public:
  explicit VariableNamerBasic(std::shared_ptr<model::Symbol> symbol) : symbol_(std::move(symbol)) {}

  std::string ParameterName(size_t i) const override { return UsableParameterName(*symbol_->Function, i); }
  // The receiver's own name; unnamed (or blank), the first letter of its
  // type's name in lower case. A name the test function itself uses (t) is
  // replaced by "receiver".
  std::string ReceiverName() const override {
    const auto& recv = symbol_->Function->Receiver;
    std::string name = recv->Name == "_" ? "" : recv->Name;
    if (name.empty()) {
      m::TypePtr t = recv->Type;
      // A pointer receiver is named after the type it points to, so *Stack and Stack both give s.
      if (auto p = std::dynamic_pointer_cast<m::TypePointer>(t)) t = p->Type;
      std::string typeName;
      if (auto r = std::dynamic_pointer_cast<m::TypeReference>(t)) typeName = r->Name;
      if (auto s = std::dynamic_pointer_cast<m::TypeStruct>(t)) typeName = s->Name;
      typeName = m::SymbolName(typeName);
      // The type has no usable name. The empty result is passed on, and addTest turns it into
      // ErrMissingName.
      if (typeName.empty()) return "";
      // Decodes a whole character instead of taking one byte, so a type name that starts with a
      // non-ASCII letter still gives valid UTF-8.
      char32_t r = base::DecodeRuneInString(typeName).rune;
      name.clear();
      base::AppendRune(name, static_cast<char32_t>(u_tolower(static_cast<UChar32>(r))));
    }
    static const std::set<std::string> kTaken = {"t", "testing", "assert", "math"};
    // Derived names are checked too: a receiver of type Tree first gives t, which is the test
    // function's own parameter, and so ends up as receiver.
    return kTaken.count(name) != 0 ? "receiver" : name;
  }
  std::string ReceiverNameExpected() const override {
    std::string r = ReceiverName();
    return r.empty() ? "" : r + "Expected";
  }
  std::string ReturnNameActual(size_t i) const override { return numbered("actual", i); }
  std::string ReturnNameExpected(size_t i) const override { return numbered("expected", i); }

 private:
  std::string numbered(const char* prefix, size_t i) const {
    // A single result gets the bare prefix, as in actual. Two results are numbered from zero:
    // actual0 and actual1.
    return symbol_->Function->Returns.size() < 2 ? prefix : prefix + std::to_string(i);
  }
  std::shared_ptr<model::Symbol> symbol_;
};

// The Go runtime panic a test's record predicts: the first of its problems
// that Go raises as a panic (an overflow wraps, so it is none). Empty when
// the record predicts none.
std::string predictedPanic(const model::ProjectTest& test) {
  // The same list stands in PredictedPanic in styler.cpp. A reason added to one does not reach the
  // other.
  static const std::set<std::string_view> kPanics = {
      errs::RuntimeExceptionIndexOutOfRange,  errs::RuntimeExceptionDivideByZero,  errs::RuntimeExceptionNilDereference,
      errs::RuntimeExceptionLengthOutOfRange, errs::RuntimeExceptionNegativeShift,
  };
  if (test.Result == nullptr) return "";
  for (const auto& problem : test.Result->Problems) {
    if (problem == nullptr) continue;
    const std::string reason = problem->Reason();
    if (kPanics.count(reason) != 0) return reason;
  }
  return "";
}

// Collects test functions in added_ during the AddTest calls, and TestFile then writes them into
// the source in a single edit. The state kept between calls is the current symbol with its namer,
// the added functions and the names skipped.
class TestStyleBasic final : public TestStyleBase {
 public:
  using TestStyleBase::TestStyleBase;

  ErrorPtr AddTest(model::AnalyzeTest& test) override {
    if (test.Symbol == nullptr || test.Symbol->Function == nullptr) {
      return errs::NewInternalError(errs::ErrMalformedData, test.Test);
    }
    // Compares with the symbol of the previous call, so this must run before symbol_ is
    // overwritten. Consecutive tests of one symbol share a namer.
    if (test.Symbol.get() != symbol_.get()) namer_ = std::make_unique<VariableNamerBasic>(test.Symbol);
    symbol_ = test.Symbol;
    if (test.Test != nullptr) {
      // Taken before the append, so it is the position of the new entry. addTest fills that
      // entry's statements through it.
      size_t index = added_.size();
      AppendTestFunction(TestFunctionNameForAnalyzeTest(test), "");
      // Prepare leaves a scope pushed when it succeeds, and Finish pops it whether or not addTest
      // failed. When Prepare fails it has already popped its scope, so Finish must not run.
      if (ErrorPtr err = Prepare(test)) return err;
      return Finish(test, addTest(index, test));
    }
    // Without a recorded test only an empty skeleton is added, under a name with no prefix and no
    // number.
    std::string name = TestFunctionNameForSymbol(*symbol_, "", "");
    if (HasFunction(name)) {
      // A second function of the name would break the file.
      skipped_.push_back(name);
      log::Infof("test function %s exists already, no skeleton added", name);
      return nullptr;
    }
    AppendTestFunction(name, "");
    return nullptr;
  }

  base::Result<TestFileResult> TestFile() override {
    auto [result, err] = RestoreFile();
    if (err != nullptr) return err;
    for (const auto& f : added_) {
      // Positions are looked up in the edited file, since the edit decides where the functions end
      // up. A function that is not found still adds a default entry, which keeps Tests in step
      // with added_.
      const ast::FuncDecl* fn = LastFunction(*result.File.tree, f.name);
      Positions p;
      if (fn != nullptr && fn->body != nullptr) {
        p.Begin = fn->pos + 1;
        p.Cursor = fn->body->lbrace + 2;
      }
      result.Tests.push_back(p);
    }
    // A structured binding is not moved implicitly on return, so the move is spelled out.
    return std::move(result);
  }

 private:
  // Builds the body in the order Go needs: receiver, arguments, call, expected values, assertions,
  // and last the receiver's state. The statements are gathered locally and stored in the entry
  // only on the paths that succeed.
  ErrorPtr addTest(size_t index, model::AnalyzeTest& test) {
    const m::Function& f = *symbol_->Function;
    if (ErrorPtr err = test.Test->Verify(generator_.Scope, symbol_)) return err;
    const model::ProjectTestData& data = test.Test->Data;
    std::vector<std::string> stmts;
    std::string recv;
    if (f.Receiver != nullptr) {
      if (data.Receiver == nullptr) return errs::NewInternalError(errs::ErrMalformedData, test.Test);
      recv = namer_->ReceiverName();
      // An empty recv later means a plain function call, so a method without a usable receiver
      // name has to stop here.
      if (recv.empty()) return errs::NewInternalError(errs::ErrMissingName, f.Receiver->Type);
      auto [value, err] = generator_.LiteralCastToType(data.Receiver, f.Receiver->Type);
      if (err != nullptr) return err;
      stmts.push_back(recv + " := " + value);
    }
    // The loop reads data.Arguments by parameter index, so the counts must agree first.
    if (f.Parameters.size() != data.Arguments.size()) {
      return errs::NewInternalError(errs::ErrMalformedData, test.Test);
    }
    std::string args;
    for (size_t i = 0; i < f.Parameters.size(); ++i) {
      const auto& p = f.Parameters[i];
      const bool variadic = i + 1 == f.Parameters.size() && p->Type != nullptr &&
                            p->Type->KindId() == m::NodeKind::TypeVariadicParameter;
      const auto& arg = data.Arguments[i];
      // A nil variadic argument is left out of the call. Go passes a nil slice when no variadic
      // values are given, so the function sees the same input.
      if (variadic && arg != nullptr && arg->KindId() == m::NodeKind::Nil) continue;
      auto [value, err] = generator_.LiteralCastToType(arg, p->Type);
      if (err != nullptr) return err;
      std::string name = namer_->ParameterName(i);
      stmts.push_back(name + " := " + value);
      if (!args.empty()) args += ", ";
      // The variadic argument is declared as a slice and spread in the call: parameters a and rest
      // give the argument list a, rest...
      args += name + (variadic ? "..." : "");
    }
    std::string call = (recv.empty() ? "" : recv + ".") + m::FunctionName(symbol_->Name()) + "(" + args + ")";
    const auto& result = test.Test->Result;
    if (const std::string panic = predictedPanic(*test.Test); !panic.empty()) {
      // A panic would end the whole test program, so the package's other
      // tests would not run: the call runs inside assert.NotPanics, and the
      // test fails with the panic alone, as a Java test fails with the
      // exception its comment names.
      stmts.push_back("// The call panics: " + panic);
      // The results are dropped inside the closure, and the return below skips the comparisons, as
      // a call expected to panic yields no values to compare.
      stmts.push_back(generator_.Qualified(ast::TestifyAssertPath, "NotPanics") + "(t, func() {\n" + call + "\n})");
      added_[index].stmts = std::move(stmts);
      return nullptr;
    }
    const size_t n = f.Returns.size();
    // Results are compared only if the record holds exactly one value for each return. Otherwise
    // the call stands alone and its results are ignored.
    if (n > 0 && result != nullptr && result->Data.ReturnArguments.size() == n) {
      std::string lhs;
      std::vector<std::string> expected, asserts;
      for (size_t i = 0; i < n; ++i) {
        if (!lhs.empty()) lhs += ", ";
        lhs += namer_->ReturnNameActual(i);
        auto [value, err] = generator_.LiteralCastToType(result->Data.ReturnArguments[i], f.Returns[i]->Type);
        if (err != nullptr) return err;
        const std::string actual = namer_->ReturnNameActual(i);
        const bool nan = HoldsNaN(value);
        // NaN is not equal to itself, so an equality check would fail on a correct result. For a
        // float no expected variable is declared, because the assertion would not use it and Go
        // rejects unused variables.
        if (nan && IsFloatType(f.Returns[i]->Type)) {
          asserts.push_back(AssertNaN(value, actual, true));
          continue;
        }
        expected.push_back(namer_->ReturnNameExpected(i) + " := " + value);
        // A larger value with a NaN inside keeps its expected variable, and AssertNaN compares the
        // printed forms.
        if (nan) {
          asserts.push_back(AssertNaN(namer_->ReturnNameExpected(i), actual, false));
          continue;
        }
        asserts.push_back(AssertEqual(namer_->ReturnNameExpected(i), actual));
      }
      // With two results this gives actual0, actual1 := call, then the expected values, then the
      // assertions.
      stmts.push_back(lhs + " := " + call);
      stmts.insert(stmts.end(), expected.begin(), expected.end());
      stmts.insert(stmts.end(), asserts.begin(), asserts.end());
    } else {
      stmts.push_back(call);
    }
    if (result != nullptr && result->Data.Receiver != nullptr) {
      if (f.Receiver == nullptr) return errs::NewInternalError(errs::ErrMalformedData, test.Test);
      auto unary = std::dynamic_pointer_cast<m::ExpressionUnary>(result->Data.Receiver);
      // The receiver's state is compared only when the recorded value takes a reference. For a
      // value receiver the method works on a copy, so the caller's variable would show no change.
      if (unary != nullptr && unary->Operator == m::ExpressionUnaryOperatorKind::Reference) {
        auto [value, err] = generator_.LiteralCastToType(result->Data.Receiver, f.Receiver->Type);
        if (err != nullptr) return err;
        stmts.push_back(namer_->ReceiverNameExpected() + " := " + value);
        stmts.push_back(HoldsNaN(value) ? AssertNaN(namer_->ReceiverNameExpected(), recv, false)
                                        : AssertEqual(namer_->ReceiverNameExpected(), recv));
      }
    }
    added_[index].stmts = std::move(stmts);
    return nullptr;
  }
};

}  // namespace

std::unique_ptr<TestStyler> NewTestStyleBasic(const ast::Frontend& frontend, ast::EditResult file,
                                              ast::Generator& generator) {
  return std::make_unique<TestStyleBasic>(frontend, std::move(file), generator);
}

}  // namespace quillmark::language::golang::unittest
