// The table-driven test style: one test function per tested function with a
// local test-case type and a validate closure that runs one subtest per case;
// every test is one validate call. An existing test function of the name is
// taken over and gets further calls of the test-case type its closure takes.
#include <map>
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

// The base name of a Go type written as text: Map, Array, Slice, the
// title-cased name of a (qualified) identifier, through pointers; RetArg for
// anything else.
std::string TypeBaseName(std::string_view type) {
  while (!type.empty() && type[0] == '*') type.remove_prefix(1);
  // Order matters: a slice type also starts with "[", so "[]" has to be tried first, or "[]int"
  // would be named Array instead of Slice.
  if (type.rfind("map[", 0) == 0) return "Map";
  if (type.rfind("[]", 0) == 0) return "Slice";
  if (type.rfind("[", 0) == 0) return "Array";
  // These texts have to leave before the cut at the last dot. "func(io.Reader) error" would
  // otherwise become "Reader) Error", which is no Go identifier.
  for (const char* other : {"func", "chan", "<-", "interface", "struct"}) {
    if (type.rfind(other, 0) == 0) return "RetArg";
  }
  // Drops the package qualifier: "*fixture.Point" has lost its star above and gives "Point" here,
  // while a plain "int64" has no dot and gives "Int64".
  if (size_t dot = type.rfind('.'); dot != std::string_view::npos) type.remove_prefix(dot + 1);
  if (type.empty()) return "RetArg";
  return TitleCase(type);
}

namespace {

bool IsVariadic(const m::Function& f, size_t i) {
  const auto& t = f.Parameters.at(i)->Type;
  // Go allows a variadic parameter in the last position only, so the index is tested along with
  // the node kind. An index outside the list throws in at().
  return i + 1 == f.Parameters.size() && t != nullptr && t->KindId() == m::NodeKind::TypeVariadicParameter;
}

// New works out the receiver and result names once for one symbol; parameter names are derived on
// request. The expected names become fields of the test-case type and the actual names local
// variables of the closure, so one base name serves both: Int64 gives ExpectedInt64 and
// actualInt64.
class VariableNamerTableDriven final : public VariableNamer {
 public:
  // A factory instead of a public constructor, because converting the receiver or a result to a Go
  // type can fail and the caller needs that error. Parameter types are not converted here, so a
  // function whose parameter has no Go form still gets a namer.
  static base::Result<std::unique_ptr<VariableNamer>> New(ast::Generator& g, std::shared_ptr<model::Symbol> symbol) {
    auto n = std::unique_ptr<VariableNamerTableDriven>(new VariableNamerTableDriven(symbol));
    const m::Function& f = *symbol->Function;
    if (f.Receiver != nullptr) {
      auto [type, err] = g.ConvertSymbolicTypeToGoType(f.Receiver->Type);
      if (err != nullptr) return err;
      // The field is named after the receiver's type, not its variable: a receiver s of type
      // *Stack gives Stack.
      n->receiverName_ = TypeBaseName(type);
    }
    // Numbering needs the totals first, since the first of two equal names has to get a number as
    // well. Two unnamed int64 results both start as Int64, and the second loop makes them Int641
    // and Int642; a name that occurs once stays without a number.
    std::map<std::string, int> count;
    for (const auto& r : f.Returns) {
      std::string name;
      if (r->Name.empty() || r->Name == "_") {
        auto [type, err] = g.ConvertSymbolicTypeToGoType(r->Type);
        if (err != nullptr) return err;
        name = TypeBaseName(type);
      } else {
        name = TitleCase(r->Name);
      }
      ++count[name];
      n->returnNames_.push_back(name);
    }
    std::map<std::string, int> seen;
    for (auto& name : n->returnNames_) {
      // Both maps are keyed by the name without its number, so seen is read before the suffix is
      // appended to name.
      if (count[name] > 1) name += std::to_string(++seen[name]);
    }
    return std::unique_ptr<VariableNamer>(std::move(n));
  }

  // Title-cased; the blank name and no name get a generated one. Fields do
  // not meet the test's own names, so t stays T.
  std::string ParameterName(size_t i) const override {
    const std::string& name = symbol_->Function->Parameters.at(i)->Name;
    // A parameter x becomes the field X; a blank first parameter goes through arg0 and becomes
    // Arg0.
    return TitleCase(name.empty() || name == "_" ? UsableParameterName(*symbol_->Function, i) : name);
  }
  std::string ReceiverName() const override { return receiverName_; }
  std::string ReceiverNameExpected() const override {
    // A function without a receiver gets an empty name, not a bare "Expected".
    return receiverName_.empty() ? "" : "Expected" + receiverName_;
  }
  std::string ReturnNameActual(size_t i) const override { return "actual" + returnNames_.at(i); }
  std::string ReturnNameExpected(size_t i) const override { return "Expected" + returnNames_.at(i); }

 private:
  explicit VariableNamerTableDriven(std::shared_ptr<model::Symbol> symbol) : symbol_(std::move(symbol)) {}
  std::shared_ptr<model::Symbol> symbol_;
  std::string receiverName_;
  std::vector<std::string> returnNames_;
};

// The test-case type of the parameter of a `validate := func(t *testing.T,
// tc <type>)` statement at the top of body: (name, pointer), or nullopt.
std::optional<std::pair<std::string, bool>> FindValidateFunctionLiteral(const ast::BlockStmt& body) {
  // Only the statements directly in the body are looked at, not nested blocks. One that does not
  // fit is passed over, so the first fitting closure decides.
  for (const auto& s : body.list) {
    const auto* assign = ast::As<ast::AssignStmt>(s.get());
    // "var validate = ..." is a declaration and fails the cast, and "validate = ..." fails the
    // token test; neither is taken over.
    if (assign == nullptr || assign->tok != ":=" || assign->lhs.size() != 1 || assign->rhs.empty()) continue;
    const auto* name = ast::As<ast::Ident>(assign->lhs[0].get());
    const auto* lit = ast::As<ast::FuncLit>(assign->rhs[0].get());
    // The parameter list counts declarations, not names: "t, u *testing.T" is one entry, so such a
    // closure is rejected here.
    if (name == nullptr || name->name != "validate" || lit == nullptr || lit->type_expr == nullptr ||
        lit->type_expr->params == nullptr || lit->type_expr->params->list.size() != 2) {
      continue;
    }
    const auto& params = lit->type_expr->params->list;
    // The match is on syntax, without resolving types: the first parameter has to be spelled
    // *testing.T, so a file that imports testing under another name does not match.
    const auto* star = ast::As<ast::StarExpr>(params[0]->type.get());
    const auto* sel = star != nullptr ? ast::As<ast::SelectorExpr>(star->x.get()) : nullptr;
    const auto* pkg = sel != nullptr ? ast::As<ast::Ident>(sel->x.get()) : nullptr;
    if (pkg == nullptr || pkg->name != "testing" || sel->sel == nullptr || sel->sel->name != "T") continue;
    const ast::Expr* second = params[1]->type.get();
    // Remembered because the calls added later have to pass what the closure takes: "&myCase{...}"
    // for a pointer, "myCase{...}" for a value.
    bool pointer = false;
    if (const auto* p = ast::As<ast::StarExpr>(second)) {
      second = p->x.get();
      pointer = true;
    }
    // Only a plain identifier can be used to write further calls. For a qualified name or a struct
    // type written in place, the search goes on with the next statement.
    if (const auto* id = ast::As<ast::Ident>(second)) return std::make_pair(id->name, pointer);
  }
  return std::nullopt;
}

// AddTest selects the function of the test's symbol through setSymbol, creates it if there is
// none, and appends one validate statement to it. symbol_, namer_ and current_ belong together and
// change in setSymbol; testSkeleton also sets current_ for a function it creates. TestFile then
// splices the collected functions into the text and looks up the added calls in the new tree.
class TestStyleTableDriven final : public TestStyleBase {
 public:
  using TestStyleBase::TestStyleBase;

  ErrorPtr AddTest(model::AnalyzeTest& test) override {
    if (test.Symbol == nullptr || test.Symbol->Function == nullptr) {
      return errs::NewInternalError(errs::ErrMalformedData, test.Test);
    }
    ErrorPtr err = setSymbol(test.Symbol);
    // A skeleton request goes on despite the error. If the closure could not be read, current_ is
    // negative and the function is skipped below; if the namer could not be made, skeletonBody
    // writes its fallback.
    if (test.Test != nullptr && err != nullptr) return err;
    // Negative after setSymbol means that neither this styler nor the file offers a function that
    // can take the case.
    if (current_ < 0) {
      std::string name = TestFunctionNameForSymbol(*symbol_, "", "");
      if (HasFunction(name)) {
        // A function of the name without a validate closure this style can
        // read: a second one would break the file, so it stays as it is.
        skipped_.push_back(name);
        log::Infof("test function %s exists already, no skeleton added", name);
        return nullptr;
      }
      testSkeleton(name);
    }
    if (test.Test != nullptr) {
      if (ErrorPtr e = Prepare(test)) return e;
      // addTest runs first, as an argument, and Finish follows even when it failed, because the
      // scope level that Prepare pushed has to be removed again.
      return Finish(test, addTest(test));
    }
    // A skeleton request is an empty case, "validate(t, &testCase{})" for a new function. It is
    // added to a taken-over function in the same way, with that function's case type.
    const AddedFunction& f = added_[static_cast<size_t>(current_)];
    added_[static_cast<size_t>(current_)].stmts.push_back("validate(t, " + std::string(f.casePointer ? "&" : "") +
                                                          f.caseType + "{})");
    return nullptr;
  }

  base::Result<TestFileResult> TestFile() override {
    // Called for its effect on the generator's used packages, not for the name it returns. It has
    // to precede RestoreFile, which adds the imports.
    if (current_ >= 0) (void)generator_.Qualifier(ast::TestifyAssertPath);
    auto [result, err] = RestoreFile();
    if (err != nullptr) return err;
    std::vector<Positions> positions;
    for (const auto& f : added_) {
      // The offsets needed are those of the finished text, so the function is looked up again in
      // the returned tree.
      const ast::FuncDecl* fn = LastFunction(*result.File.tree, f.name);
      std::vector<const ast::CallExpr*> calls;
      if (fn != nullptr && fn->body != nullptr) {
        const auto& list = fn->body->list;
        // Added statements stand at the end of the body, so the walk goes backwards and stops
        // after as many calls as were added. With three old calls and two new ones it collects the
        // last two and leaves the old ones out.
        for (auto it = list.rbegin(); it != list.rend() && calls.size() < f.stmts.size(); ++it) {
          const auto* es = ast::As<ast::ExprStmt>(it->get());
          const auto* call = es != nullptr ? ast::As<ast::CallExpr>(es->x.get()) : nullptr;
          const auto* fun = call != nullptr ? ast::As<ast::Ident>(call->fun.get()) : nullptr;
          if (fun != nullptr && fun->name == "validate" && call->args.size() == 2) calls.push_back(call);
        }
      }
      // Positions are a convenience for editors: when the calls cannot be found, the file is still
      // returned, without storing the positions gathered so far.
      if (calls.empty()) {
        log::Debugf("validate call could not be found in %s", f.name);
        return std::move(result);
      }
      // The calls were collected last first; walking them in reverse restores the order in which
      // the tests were added to this function.
      for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        Positions p;
        p.Begin = (*it)->fun->pos + 1;
        const ast::Expr* arg = (*it)->args[1].get();
        if (const auto* u = ast::As<ast::UnaryExpr>(arg); u != nullptr && u->op == "&") arg = u->x.get();
        // One step past the brace, and one more because positions are offsets plus one: a brace at
        // offset 40 gives 42, which stands for offset 41. An argument that is no composite literal
        // leaves 0, meaning none.
        if (const auto* lit = ast::As<ast::CompositeLit>(arg)) p.Cursor = lit->lbrace + 2;
        positions.push_back(p);
      }
    }
    result.Tests = std::move(positions);
    return std::move(result);
  }

 private:
  ErrorPtr setSymbol(const std::shared_ptr<model::Symbol>& symbol) {
    // Consecutive tests of one symbol keep their function and namer, and no names are computed
    // again.
    if (symbol_ != nullptr && model::Symbol::Compare(symbol_.get(), symbol.get()) == 0) return nullptr;
    // Reset before anything can fail, so that a failed lookup cannot leave the next case going
    // into the previous symbol's function.
    current_ = -1;
    ErrorPtr namerErr;
    if (symbol.get() != symbol_.get()) {
      auto [namer, err] = VariableNamerTableDriven::New(generator_, symbol);
      // Held back until the function has been looked up, because a skeleton needs current_ even
      // without a namer. An error of the lookup takes precedence over this one.
      namerErr = err;
      namer_ = std::move(namer);  // none when it could not be made
    }
    symbol_ = symbol;
    if (ErrorPtr err = findTestFunction()) return err;
    return namerErr;
  }

  ErrorPtr findTestFunction() {
    std::string name = TestFunctionNameForSymbol(*symbol_, "", "");
    // Functions already added or taken over come first: when tests of a symbol return after those
    // of another, they continue the same function instead of starting a second one.
    for (size_t i = added_.size(); i-- > 0;) {
      if (added_[i].name == name) {
        current_ = static_cast<int>(i);
        return nullptr;
      }
    }
    const ast::FuncDecl* fn = FileFunction(name);
    // Not an error: current_ stays negative and AddTest creates the function.
    if (fn == nullptr) return nullptr;
    auto found = fn->body != nullptr ? FindValidateFunctionLiteral(*fn->body) : std::nullopt;
    if (!found) return errs::NewInternalError(errs::ErrValidateFunctionNotFound, base::MakeData(name));
    if (found->first.empty()) return errs::NewInternalError(errs::ErrTestCaseTypeNotFound, base::MakeData(name));
    // head stays empty, as the function's text is already in the file and only its new statements
    // are spliced in.
    AddedFunction f;
    f.name = name;
    f.existing = true;
    f.caseType = found->first;
    f.casePointer = found->second;
    added_.push_back(std::move(f));
    current_ = static_cast<int>(added_.size() - 1);
    return nullptr;
  }

  // The field of the test-case type that names a case's predicted panic:
  // Panics, numbered while another field has the name.
  std::string panicFieldName() const {
    const m::Function& f = *symbol_->Function;
    // Requires a namer, which addTest has checked. A parameter named panics becomes the field
    // Panics, so the panic field is then called Panics2.
    std::set<std::string> taken = {"Name"};
    if (f.Receiver != nullptr) taken.insert(namer_->ReceiverName());
    for (size_t i = 0; i < f.Parameters.size(); ++i) taken.insert(namer_->ParameterName(i));
    for (size_t i = 0; i < f.Returns.size(); ++i) taken.insert(namer_->ReturnNameExpected(i));
    std::string name = "Panics";
    for (int n = 2; taken.count(name) != 0; ++n) name = "Panics" + std::to_string(n);
    return name;
  }

  // The fields of the test-case type after Name, in groups.
  base::Result<std::string> testCaseFields(const std::string& panicField) {
    const m::Function& f = *symbol_->Function;
    std::string out;
    if (f.Receiver != nullptr) {
      auto [type, err] = generator_.ConvertSymbolicTypeToGoType(f.Receiver->Type);
      if (err != nullptr) return err;
      out += "\n" + namer_->ReceiverName() + " " + type + "\n";
    }
    // Only the first field of a group brings a blank line, which separates receiver, parameters
    // and expected results. addTest writes the values of a case in the same order.
    for (size_t i = 0; i < f.Parameters.size(); ++i) {
      auto [type, err] = generator_.ConvertSymbolicTypeToGoType(f.Parameters[i]->Type);
      if (err != nullptr) return err;
      out += (i == 0 ? "\n" : "") + namer_->ParameterName(i) + " " + type + "\n";
    }
    for (size_t i = 0; i < f.Returns.size(); ++i) {
      auto [type, err] = generator_.ConvertSymbolicTypeToGoType(f.Returns[i]->Type);
      if (err != nullptr) return err;
      out += (i == 0 ? "\n" : "") + namer_->ReturnNameExpected(i) + " " + type + "\n";
    }
    if (!panicField.empty()) out += "\n" + panicField + " string\n";
    return out;
  }

  // The subtest's statements; the results in nan are checked as NaN when the
  // case expects NaN. With a panic field, a case that names a panic runs the
  // call inside assert.NotPanics: the panic fails that subtest alone instead
  // of ending the test program, and the other cases still run.
  std::string subtestBody(const std::set<size_t>& nan, const std::string& panicField) {
    const m::Function& f = *symbol_->Function;
    std::string fun = m::FunctionName(symbol_->Name());
    // A method is called on the case's receiver field, as in "tc.Stack.Push(tc.X)"; a function
    // without receiver is called by its name.
    if (f.Receiver != nullptr) fun = "tc." + namer_->ReceiverName() + "." + fun;
    std::string args;
    for (size_t i = 0; i < f.Parameters.size(); ++i) {
      if (i > 0) args += ", ";
      // The field holds the variadic arguments as one slice, which Go spreads only with "..."
      // after it.
      args += "tc." + namer_->ParameterName(i) + (IsVariadic(f, i) ? "..." : "");
    }
    std::string call = fun + "(" + args + ")";
    std::string contained;
    if (!panicField.empty()) {
      // Written ahead of the ordinary call and ended by return, so a case that names a panic never
      // reaches the bare call or the result checks. The text of the condition is also what
      // containsPanics searches for; the two have to change together.
      contained = "if tc." + panicField + " != \"\" {\n// The call panics: tc." + panicField + " names the panic.\n" +
                  generator_.Qualified(ast::TestifyAssertPath, "NotPanics") + "(t, func() {\n" + call + "\n}, tc." +
                  panicField + ")\n\nreturn\n}\n\n";
    }
    if (f.Returns.empty()) return contained + call + "\n";
    std::string lhs, asserts;
    for (size_t i = 0; i < f.Returns.size(); ++i) {
      if (i > 0) lhs += ", ";
      lhs += namer_->ReturnNameActual(i);
      const std::string expected = "tc." + namer_->ReturnNameExpected(i);
      const std::string actual = namer_->ReturnNameActual(i);
      // All cases share the closure, so whether NaN is expected is decided when the test runs. A
      // function with one NaN case still compares its other cases with assert.Equal.
      if (nan.count(i) > 0) {
        const bool isFloat = IsFloatType(f.Returns[i]->Type);
        asserts += "if " + ExpectedHoldsNaN(expected, isFloat) + " {\n" + AssertNaN(expected, actual, isFloat) +
                   "\n} else {\n" + AssertEqual(expected, actual) + "\n}\n";
        continue;
      }
      asserts += AssertEqual(expected, actual) + "\n";
    }
    return contained + lhs + " := " + call + "\n\n" + asserts;
  }

  void testSkeleton(const std::string& name) {
    AppendTestFunction(name, skeletonBody({}, ""));
    AddedFunction& f = added_.back();
    // Has to agree with the type name and the pointer parameter that skeletonBody writes into the
    // closure.
    f.caseType = "testCase";
    f.casePointer = true;
    current_ = static_cast<int>(added_.size() - 1);
  }

  // The test-case type and the validate closure of a new test function.
  std::string skeletonBody(const std::set<size_t>& nan, const std::string& panicField) {
    // addTest calls this again when a case needs a NaN check or a panic field. The whole text is
    // therefore built from the arguments, the symbol and the namer, and replaces the old head
    // without touching the statements already added.
    std::string fields = "Name string\n";
    std::string subtest;
    auto [more, err] = namer_ != nullptr ? testCaseFields(panicField) : base::Result<std::string>{"", nullptr};
    if (namer_ == nullptr || err != nullptr) {
      log::Debugf("could not retrieve field list for function%s%v", symbol_->Name(),
                  err != nullptr ? err->Message() : std::string());
      subtest = generator_.Qualified(ast::TestifyAssertPath, "Fail") + "(t, \"validation function not implemented\")\n";
    } else {
      fields += more;
      subtest = subtestBody(nan, panicField);
    }
    // The inner t hides the outer one, so a failed assertion counts against the subtest of that
    // case.
    return "type testCase struct {\n" + fields + "}\n\nvalidate := func(t " + TestingT() +
           ", tc *testCase) {\nt.Run(tc.Name, func(t " + TestingT() + ") {\n" + subtest + "})\n}\n\n";
  }

  ErrorPtr addTest(model::AnalyzeTest& test) {
    const m::Function& f = *symbol_->Function;
    if (ErrorPtr err = test.Test->Verify(generator_.Scope, symbol_)) return err;
    // setSymbol reports a failed namer only when it first meets the symbol; a later test of the
    // same symbol arrives here without one.
    if (namer_ == nullptr) return errs::NewInternalError(errs::ErrMalformedData, test.Test);
    const model::ProjectTestData& data = test.Test->Data;
    std::vector<std::vector<std::string>> groups;
    if (f.Receiver != nullptr) {
      if (data.Receiver == nullptr) return errs::NewInternalError(errs::ErrMalformedData, test.Test);
      auto [value, err] = generator_.LiteralCastToType(data.Receiver, f.Receiver->Type);
      if (err != nullptr) return err;
      groups.push_back({namer_->ReceiverName() + ": " + value + ","});
    }
    // Checked before the loop, which indexes the arguments by parameter.
    if (f.Parameters.size() != data.Arguments.size()) {
      return errs::NewInternalError(errs::ErrMalformedData, test.Test);
    }
    std::vector<std::string> params;
    for (size_t i = 0; i < f.Parameters.size(); ++i) {
      auto [value, err] = generator_.LiteralCastToType(data.Arguments[i], f.Parameters[i]->Type);
      if (err != nullptr) return err;
      params.push_back(namer_->ParameterName(i) + ": " + value + ",");
    }
    if (!params.empty()) groups.push_back(std::move(params));
    const auto& result = test.Test->Result;
    // The reference stays valid to the end, because nothing in this method adds to added_.
    AddedFunction& fn = added_[static_cast<size_t>(current_)];
    // Expected values are written only when there is one for each declared result. Otherwise the
    // group is left out and the case is still added, as for a record that predicts a panic and
    // carries no results.
    if (result != nullptr && !f.Returns.empty() && result->Data.ReturnArguments.size() == f.Returns.size()) {
      std::vector<std::string> expected;
      for (size_t i = 0; i < f.Returns.size(); ++i) {
        auto [value, err] = generator_.LiteralCastToType(result->Data.ReturnArguments[i], f.Returns[i]->Type);
        if (err != nullptr) return err;
        expected.push_back(namer_->ReturnNameExpected(i) + ": " + value + ",");
        // The closure of a new function learns to check this result as NaN;
        // one taken over from the file is not rewritten.
        if (HoldsNaN(value) && !fn.existing && fn.nanReturns.insert(i).second) {
          // insert reports true only once per result, so the head is not rebuilt for later NaN
          // cases of the same result. Passing the current panic field along keeps a containment
          // added earlier.
          fn.head = TestFunctionHead(fn.name) + skeletonBody(fn.nanReturns, fn.panicField);
        }
      }
      groups.push_back(std::move(expected));
    }
    std::string comment;
    if (const std::string panic = PredictedPanic(*test.Test); !panic.empty()) {
      const std::string field = panicFieldName();
      if (fn.existing) {
        // A closure taken over from the file that does not contain panics
        // would let this case end the test program.
        if (!containsPanics(fn.name, field)) {
          log::Infof("test function %s cannot contain a panic: the test of %s that panics with %s is not added",
                     fn.name, symbol_->Name(), panic);
          // No error, so the other tests of the file are kept; nothing has been appended for this
          // case yet.
          return nullptr;
        }
      } else if (fn.panicField.empty()) {
        // The closure of a new function learns to contain panics.
        fn.panicField = field;
        // Cases added earlier do not set the new field. Its Go zero value "" sends them past the
        // containment to the ordinary call.
        fn.head = TestFunctionHead(fn.name) + skeletonBody(fn.nanReturns, fn.panicField);
      }
      comment = "// The call panics: " + panic + "\n";
      groups.push_back({field + ": " + base::Quote(panic) + ","});
    }
    std::string call = comment + "validate(t, " + std::string(fn.casePointer ? "&" : "") + fn.caseType + "{";
    for (size_t g = 0; g < groups.size(); ++g) {
      // One line break opens the literal and an empty line separates groups: "&myCase{", "X:
      // int64(2),", an empty line, "ExpectedInt64: int64(-2),", "})".
      call += g == 0 ? "\n" : "\n\n";
      for (size_t i = 0; i < groups[g].size(); ++i) call += (i == 0 ? "" : "\n") + groups[g][i];
    }
    // A case without values, such as one of a function with neither parameters nor results, stays
    // on one line as "validate(t, &testCase{})".
    call += groups.empty() ? "})" : "\n})";
    fn.stmts.push_back(std::move(call));
    return nullptr;
  }

  // Whether the validate closure of the file's function name contains a
  // case's panic named by the field, as this style writes it.
  bool containsPanics(const std::string& name, const std::string& field) const {
    const ast::FuncDecl* fn = FileFunction(name);
    // Without usable positions the answer is no, which drops the panicking case instead of risking
    // the test program.
    if (fn == nullptr || fn->pos == ast::NoPos || fn->end == ast::NoPos) return false;
    const auto begin = static_cast<size_t>(fn->pos), end = static_cast<size_t>(fn->end);
    if (begin >= end || end > file_.source.size()) return false;
    // A plain text search for the exact condition that subtestBody writes, so a closure that
    // contains panics in some other form does not count.
    return file_.source.substr(begin, end - begin).find("if tc." + field + " != \"\" {") != std::string::npos;
  }

  // Index into added_ of the function that takes the next case, or -1 for none. An index stays
  // usable when the vector grows, where a pointer would not.
  int current_ = -1;
};

}  // namespace

// The styler takes over the file but keeps references to the front end and the generator, so both
// have to outlive it.
std::unique_ptr<TestStyler> NewTestStyleTableDriven(const ast::Frontend& frontend, ast::EditResult file,
                                                    ast::Generator& generator) {
  return std::make_unique<TestStyleTableDriven>(frontend, std::move(file), generator);
}

}  // namespace quillmark::language::golang::unittest
