// The styler factory, test function names and the shared editing of the file.
#include "language/golang/unittest/styler.h"

#include <re2/re2.h>
#include <unicode/uchar.h>

#include <set>

#include "base/strconv.h"
#include "language/golang/ast/types.h"
#include "language/golang/unittest/styler_internal.h"
#include "log/log.h"
#include "model/ast/names.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/projecttest.h"

namespace quillmark::language::golang::unittest {

namespace m = model::ast;
namespace errs = model::errors;
using base::ErrorPtr;

// Raises the first letter of each word and copies the rest unchanged. A word starts at the
// beginning or after a character that is not a letter, digit or underscore, so foo.bar_baz becomes
// Foo.Bar_baz.
std::string TitleCase(std::string_view text) {
  std::string out;
  bool wordStart = true;
  while (!text.empty()) {
    auto [r, size] = base::DecodeRuneInString(text);
    if (size == 0) break;
    // A broken byte decodes as the error rune with size 1, while a genuine replacement character
    // takes three bytes. The broken byte is copied as it is, and the next character starts a new
    // word.
    const bool invalid = r == base::kRuneError && size == 1;
    if (invalid) {
      out += text[0];
    } else if (wordStart && u_isalpha(static_cast<UChar32>(r))) {
      base::AppendRune(out, static_cast<char32_t>(u_totitle(static_cast<UChar32>(r))));
    } else {
      out.append(text.substr(0, static_cast<size_t>(size)));
    }
    wordStart = invalid || !(u_isalpha(static_cast<UChar32>(r)) || u_isdigit(static_cast<UChar32>(r)) || r == '_');
    text.remove_prefix(static_cast<size_t>(size));
  }
  return out;
}

// Each part between double slashes is title-cased on its own and the slashes are dropped. With no
// prefix or suffix, a symbol name of stack//push becomes TestStackPush.
std::string TestFunctionNameForSymbol(const model::Symbol& symbol, std::string_view prefix, std::string_view suffix) {
  std::string name = m::SymbolName(symbol.Name());
  std::string joined;
  size_t start = 0;
  while (true) {
    size_t sep = name.find("//", start);
    joined += TitleCase(std::string_view(name).substr(start, sep == std::string::npos ? std::string::npos : sep - start));
    // The last part has no separator after it and has already been joined, so the loop ends here.
    // An empty name passes through once and adds nothing.
    if (sep == std::string::npos) break;
    start = sep + 2;
  }
  return "Test" + std::string(prefix) + joined + std::string(suffix);
}

std::string TestFunctionNameForAnalyzeTest(const model::AnalyzeTest& test) {
  // Without a recorded test there is no ID to append. The symbol is dereferenced on both paths, so
  // it must be set.
  if (test.Test == nullptr) return TestFunctionNameForSymbol(*test.Symbol, QuillmarkTestNamePrefix, "");
  // A name that ends in a digit or "_" gets "_" before the number, so that F1
  // with test 2 and F with test 12 differ: the number is always the name's
  // last run of digits, after a letter or "_".
  std::string name = TestFunctionNameForSymbol(*test.Symbol, QuillmarkTestNamePrefix, "");
  // The name begins with Test, so there is always a last character to read.
  const char last = name.back();
  if ((last >= '0' && last <= '9') || last == '_') name += '_';
  return name + std::to_string(test.Test->ID);
}

base::Result<std::string> NewTestFileSource(std::string_view goSource) {
  std::string name;
  // The captured text is the rest of the package line, which the steps below trim to the bare
  // name.
  if (!RE2::PartialMatch(goSource, ast::rePackageStatement(), &name)) return errs::ErrNoPackageStatementFound;
  // The rest of the line is taken: a comment and the CR of a CRLF file are not part of it.
  if (size_t c = std::min(name.find("//"), name.find("/*")); c != std::string::npos) name.resize(c);
  while (!name.empty() && (name.back() == '\r' || name.back() == ' ' || name.back() == '\t')) name.pop_back();
  return "package " + name + "\n";
}

// Keeps the parameter's own name unless it is empty, blank or used by the generated test. A
// replacement is built from the index and gets underscores until no parameter has it: for
// parameters _ and arg0, index 0 becomes arg0_. The index must be in range, as at() throws
// otherwise.
std::string UsableParameterName(const m::Function& f, size_t i) {
  const std::string& name = f.Parameters.at(i)->Name;
  static const std::set<std::string> kTaken = {"", "_", "t", "testing", "assert", "math"};
  if (kTaken.count(name) == 0) return name;
  std::string generated = "arg" + std::to_string(i);
  auto used = [&](const std::string& n) {
    for (const auto& p : f.Parameters) {
      if (p->Name == n) return true;
    }
    return false;
  };
  while (used(generated)) generated += "_";
  return generated;
}

// Searches from the end, so of several functions with the same name the last one is returned.
// Methods are passed over, because a method may share its name with a test function. Returns null
// when nothing matches.
const ast::FuncDecl* LastFunction(const ast::File& file, const std::string& name) {
  for (auto it = file.decls.rbegin(); it != file.decls.rend(); ++it) {
    const auto* fn = ast::As<ast::FuncDecl>(it->get());
    if (fn != nullptr && fn->recv == nullptr && fn->name != nullptr && fn->name->name == name) return fn;
  }
  return nullptr;
}

// --- TestStyleBase ---------------------------------------------------------------------

TestStyleBase::TestStyleBase(const ast::Frontend& frontend, ast::EditResult file, ast::Generator& generator)
    : frontend_(frontend), file_(std::move(file)), generator_(generator) {
  // Packages the file imports keep the names the file gives them.
  for (const auto& d : file_.file.tree->decls) {
    const auto* g = ast::As<ast::GenDecl>(d.get());
    if (g == nullptr || g->tok != "import") continue;
    for (const auto& s : g->specs) {
      const auto* spec = ast::As<ast::ImportSpec>(s.get());
      if (spec == nullptr || spec->path == nullptr) continue;
      // The literal still has its Go quotes. An import whose path cannot be unquoted is passed
      // over, not reported.
      auto [path, err] = base::Unquote(spec->path->literal);
      if (err != nullptr) continue;
      // An empty name stands for an import without an alias.
      generator_.UseExistingImport(path, spec->name != nullptr ? spec->name->name : "");
    }
  }
}

const ast::FuncDecl* TestStyleBase::FileFunction(const std::string& name) const {
  return LastFunction(*file_.file.tree, name);
}

// Looks in the parsed file and also in added_, whose functions are not in the file until
// RestoreFile runs.
bool TestStyleBase::HasFunction(const std::string& name) const {
  if (FileFunction(name) != nullptr) return true;
  for (const auto& f : added_) {
    if (f.name == name) return true;
  }
  return false;
}

std::string TestStyleBase::TestingT() { return "*" + generator_.Qualified("testing", "T"); }

std::string TestStyleBase::TestFunctionHead(const std::string& name) {
  return "func " + name + "(t " + TestingT() + ") {\n";
}

// The head holds the signature, the opening brace and any fixed body text. The closing brace is
// missing on purpose: RestoreFile adds it after the statements.
TestStyleBase::AddedFunction& TestStyleBase::AppendTestFunction(const std::string& name, const std::string& body) {
  AddedFunction f;
  f.name = name;
  f.head = TestFunctionHead(name) + body;
  added_.push_back(std::move(f));
  return added_.back();
}

// Accepts a primitive float or a reference named float32 or float64. A null type gives false, and
// so does a declared type such as Celsius even if it is based on float64; its NaN values are then
// compared in printed form.
bool IsFloatType(const m::TypePtr& t) {
  auto p = std::dynamic_pointer_cast<m::TypePrimitive>(t);
  if (p == nullptr) {
    auto ref = std::dynamic_pointer_cast<m::TypeReference>(t);
    if (ref == nullptr) return false;
    return ref->Name == "float64" || ref->Name == "float32";
  }
  return p->Kind == m::TypePrimitiveKind::Float;
}

// The Go runtime panic a test's record predicts: the first of its problems
// that Go raises as a panic (an overflow wraps, so it is none). Empty when
// the record predicts none.
std::string PredictedPanic(const model::ProjectTest& test) {
  static const std::set<std::string_view> kPanics = {
      errs::RuntimeExceptionIndexOutOfRange,  errs::RuntimeExceptionDivideByZero,  errs::RuntimeExceptionNilDereference,
      errs::RuntimeExceptionLengthOutOfRange, errs::RuntimeExceptionNegativeShift,
  };
  if (test.Result == nullptr) return "";
  for (const auto& problem : test.Result->Problems) {
    if (problem == nullptr) continue;
    const std::string reason = problem->Reason();
    // The order of the record's problems decides: the first reason in the set is returned, and
    // later ones are not looked at.
    if (kPanics.count(reason) != 0) return reason;
  }
  return "";
}

// Looks at the generated Go text, not at a model value, so it finds the call at any depth of a
// literal.
bool HoldsNaN(const std::string& value) { return value.find("NaN()") != std::string::npos; }

// For a float the expected text is not used, and the conversion to float64 lets a float32 result
// be passed to math.IsNaN.
std::string TestStyleBase::AssertNaN(const std::string& expected, const std::string& actual, bool isFloat) {
  if (isFloat) {
    return generator_.Qualified(ast::TestifyAssertPath, "True") + "(t, " + generator_.Qualified("math", "IsNaN") +
           "(float64(" + actual + ")))";
  }
  // Both sides are printed before they are compared. A NaN prints as the same text on each side,
  // so values equal in all else pass.
  const std::string sprintf = generator_.Qualified("fmt", "Sprintf");
  return AssertEqual(sprintf + "(\"%v\", " + expected + ")", sprintf + "(\"%v\", " + actual + ")");
}

// Returns a Go condition, not a statement, so the choice is made when the generated test runs. A
// value that is not a float is printed and searched for the text NaN.
std::string TestStyleBase::ExpectedHoldsNaN(const std::string& expected, bool isFloat) {
  if (isFloat) return generator_.Qualified("math", "IsNaN") + "(float64(" + expected + "))";
  return generator_.Qualified("strings", "Contains") + "(" + generator_.Qualified("fmt", "Sprintf") + "(\"%v\", " +
         expected + "), \"NaN\")";
}

std::string TestStyleBase::AssertEqual(const std::string& expected, const std::string& actual) {
  return generator_.Qualified(ast::TestifyAssertPath, "Equal") + "(t, " + expected + ", " + actual + ")";
}

// Opens a scope for one test. On success the scope stays open and the caller must end it with
// Finish; on failure it is closed here.
ErrorPtr TestStyleBase::Prepare(model::AnalyzeTest& test) {
  generator_.Scope.Push();
  if (ErrorPtr err = test.Prepare(generator_.Scope)) {
    generator_.Scope.Pop();
    return err;
  }
  return nullptr;
}

ErrorPtr TestStyleBase::Finish(model::AnalyzeTest& test, ErrorPtr err) {
  // Runs even when the test has already failed, and before the scope is popped, since it works on
  // that scope. If both steps fail, the two errors are joined so that neither is lost.
  if (ErrorPtr exit = test.PrepareExit(generator_.Scope)) {
    err = err != nullptr ? ErrorPtr(errs::NewCompoundError(exit, nullptr, err)) : exit;
  }
  generator_.Scope.Pop();
  return err;
}

// Sends everything gathered so far to the frontend as one edit: the original text, the imports,
// new statements for existing functions and whole new functions.
base::Result<TestFileResult> TestStyleBase::RestoreFile() {
  // The returned text is thrown away; the call matters for its effect on the generator. It
  // therefore comes before the used packages and import names are read.
  if (!added_.empty()) (void)TestingT();
  ast::EditRequest req;
  req.source = file_.source;
  req.imports.assign(generator_.UsedPackages.begin(), generator_.UsedPackages.end());
  req.import_names = generator_.ImportNames();
  for (const auto& f : added_) {
    // A function already in the file gets its statements through stmts, paired with its name. Its
    // head is not used, as writing it would declare the function twice.
    if (f.existing) {
      for (const auto& s : f.stmts) req.stmts.emplace_back(f.name, s);
      continue;
    }
    // Joins the head, one statement per line, and the closing brace that the head leaves out.
    std::string text = f.head;
    for (const auto& s : f.stmts) text += s + "\n";
    req.decls.push_back(text + "}");
  }
  auto [edited, err] = frontend_.Edit(req);
  if (err != nullptr) return base::ErrorPtr(errs::NewInternalError(err, base::MakeData(file_.source)));
  TestFileResult result;
  result.Source = std::move(edited.source);
  result.File = std::move(edited.file);
  result.Skipped = skipped_;
  return result;
}

base::Result<std::unique_ptr<TestStyler>> TestStylerForSymbol(const ast::Frontend& frontend, const std::string& source,
                                                              ast::Generator& generator, model::UnitTestStyle style) {
  // Rejects other styles before the source is edited. After this check two styles remain, so the
  // last return needs no test of its own.
  if (style != model::UnitTestStyleBasic && style != model::UnitTestStyleTableDrivenQuillmark) {
    return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedTestStyle, base::MakeData(std::to_string(style))));
  }
  // The file is formatted first, so that what the styles add meets the
  // canonical layout (and offsets refer to that text).
  auto [file, err] = frontend.Edit(ast::EditRequest{source, {}, {}, {}, {}});
  // A source that the frontend cannot edit ends here, so a styler is built only on a file that
  // came through that first pass.
  if (err != nullptr) return err;
  if (style == model::UnitTestStyleBasic) return NewTestStyleBasic(frontend, std::move(file), generator);
  return NewTestStyleTableDriven(frontend, std::move(file), generator);
}

}  // namespace quillmark::language::golang::unittest
