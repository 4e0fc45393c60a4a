// Test records: signature checks, checksum, comparison, implied types, JSON.
#include "model/projecttest.h"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include "base/json_type.h"
#include "model/ast/binary.h"
#include "model/ast/json.h"
#include "model/ast/unify.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/json_write.h"
#include "model/nodevalue.h"
#include "model/symbol.h"

namespace quillmark::model {

using base::ErrorPtr;
using base::PrettyValue;
using nlohmann::ordered_json;

namespace {

base::DataPtr dataOf(const base::Printable& p) { return base::MakeData(p.ToPretty()); }

// Puts several values under one list, named as Go prints a slice of arbitrary values, so that an
// error can carry the symbol together with the test data.
base::DataPtr dataOf(std::initializer_list<PrettyValue> values) {
  return base::MakeData(PrettyValue::List("[]interface {}", std::vector<PrettyValue>(values)));
}

// The binary record form of one value, encoded on its own from an empty
// state, so equal values always give equal bytes. The one place that knows
// how test data is encoded for its checksum.
std::string encodeValue(const ordered_json& value) {
  // ordered_json keeps members in the order they were added, and the CBOR bytes follow it.
  // Changing the member order in a node's binary value therefore changes the checksum of the same
  // data.
  std::vector<uint8_t> bytes = ordered_json::to_cbor(value);
  return std::string(bytes.begin(), bytes.end());
}

// An empty list still becomes an array, so it leaves a byte in the checksum input. This keeps one
// argument with no return value apart from no argument with one return value.
template <class L>
ordered_json listValue(const L& list) {
  ordered_json items = ordered_json::array();
  for (const auto& n : list) items.push_back(ast::ToBinaryValue(n));
  return items;
}

// A null entry is printed as nil and not skipped, so that positions in the output match those in
// the list.
template <class L>
PrettyValue listPretty(const std::string& type, const L& list) {
  std::vector<PrettyValue> items;
  for (const auto& n : list) items.push_back(n != nullptr ? PrettyValue::Pointer(n->ToPretty()) : PrettyValue::Nil());
  return PrettyValue::List(type, std::move(items));
}

// Works through each value's slot: values may be shared with other trees, so
// a value that changes is replaced by a changed copy.
using Adjust = ErrorPtr (*)(ast::Scope&, ast::ExpressionPtr&, const ast::TypePtr&);

// The walk shared by adding and removing implied types.
ErrorPtr adjustTypes(ProjectTestData& data, ast::Scope& scope, const Symbol& symbol, Adjust adjust) {
  // Builds the error data when a check fails, so it shows the test data as it is at that moment.
  // Slots are changed in place, and those handled before a failure keep their new values.
  auto malformedWith = [&] {
    return errors::NewInternalError(errors::ErrMalformedData, dataOf({symbol.ToPretty(), data.ToPretty()}));
  };
  const ast::Function* f = symbol.Function.get();
  if (f == nullptr) return malformedWith();
  // A receiver in the data needs one in the function to take its type from. The reverse is
  // accepted here: data without a receiver is simply not adjusted.
  if (data.Receiver != nullptr) {
    if (f->Receiver == nullptr) return malformedWith();
    if (ErrorPtr err = adjust(scope, data.Receiver, f->Receiver->Type)) return err;
  }
  // Empty arguments are allowed, as in the data of a result, which holds outputs. If there are
  // any, the count must match exactly: one used global and two parameters need three arguments,
  // with the global at index 0 and the parameters at 1 and 2.
  if (!data.Arguments.empty()) {
    if (data.Arguments.size() != symbol.GlobalUsages.size() + f->Parameters.size()) return malformedWith();
    size_t i = 0;
    for (const auto& g : symbol.GlobalUsages) {
      // The index moves on before the null check. Otherwise a skipped entry would pair the
      // following arguments with the wrong types.
      auto& arg = data.Arguments[i++];
      if (arg == nullptr || g == nullptr) continue;
      if (ErrorPtr err = adjust(scope, arg, g->Type)) return err;
    }
    for (const auto& p : f->Parameters) {
      auto& arg = data.Arguments[i++];
      if (arg == nullptr || p == nullptr) continue;
      if (ErrorPtr err = adjust(scope, arg, p->Type)) return err;
    }
  }
  // The return values may be missing altogether, as they are in the input data of a test, but a
  // partial list is malformed.
  if (!data.ReturnArguments.empty()) {
    if (data.ReturnArguments.size() != f->Returns.size()) return malformedWith();
    for (size_t i = 0; i < f->Returns.size(); ++i) {
      auto& value = data.ReturnArguments[i];
      if (value == nullptr || f->Returns[i] == nullptr) continue;
      if (ErrorPtr err = adjust(scope, value, f->Returns[i]->Type)) return err;
    }
  }
  if (data.Globals.has_value()) {
    for (auto& [name, value] : *data.Globals) {
      // Globals have just a name here, so their type comes from what the scope holds under it. The
      // node must be an expression, because nothing else has an expression type to ask for.
      ast::NodePtr node = scope.Get(name);
      if (node == nullptr) {
        return errors::NewInternalError(
            errors::ErrUnknownGlobal, dataOf({symbol.ToPretty(), data.ToPretty(), PrettyValue::String(name)}));
      }
      auto expression = std::dynamic_pointer_cast<ast::Expression>(node);
      if (expression == nullptr) {
        return errors::NewInternalError(errors::ErrNotAnExpression,
                                        dataOf({symbol.ToPretty(), data.ToPretty(), node->ToPretty()}));
      }
      auto type = expression->ExpressionType(scope);
      if (!type.ok()) return type.err;
      // The null check comes after the lookup, so an unknown name or a node without a usable type
      // is an error even when it has no value.
      if (value == nullptr) continue;
      if (ErrorPtr err = adjust(scope, value, type.value)) return err;
    }
  }
  return nullptr;
}

}  // namespace

// --- ProjectTestData ------------------------------------------------------------------

ErrorPtr ProjectTestData::Verify(ast::Scope& scope) const {
  // The parts are checked in a fixed order and the first error ends the check, so at most one
  // problem is reported.
  if (Receiver != nullptr) {
    if (ErrorPtr err = Receiver->Verify(scope)) return err;
  }
  if (ErrorPtr err = Arguments.Verify(scope)) return err;
  if (ErrorPtr err = ReturnArguments.Verify(scope)) return err;
  if (Globals.has_value()) {
    for (const auto& [name, value] : *Globals) {
      // A global may be recorded by name without a value; there is nothing to verify in it then.
      if (value == nullptr) continue;
      if (ErrorPtr err = value->Verify(scope)) return err;
    }
  }
  return nullptr;
}

// Feeds the encoded parts one after another into a single SHA-256 and returns the 32 raw digest
// bytes, not hexadecimal text. The order of the feeds is part of the result, so moving one changes
// the checksum of existing data.
base::Result<std::string> ProjectTestData::Checksum() const {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (ctx == nullptr || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
    return base::Result<std::string>(errors::NewInternalError(errors::ErrInvalidOperation));
  }
  auto feed = [&](const ordered_json& value) {
    std::string bytes = encodeValue(value);
    EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size());
  };
  // An absent receiver adds nothing to the input, unlike an empty list, which adds an empty array.
  if (Receiver != nullptr) feed(ast::ToBinaryValue(Receiver));
  feed(listValue(TypeArguments));
  feed(listValue(Arguments));
  feed(listValue(ReturnArguments));
  // Globals that are absent and globals that are an empty map both add nothing, so they give the
  // same checksum. Compare treats the two as equal as well.
  if (Globals.has_value()) {
    for (const auto& [name, value] : *Globals) {  // std::map: ascending byte order
      feed(ordered_json(name));
      if (value != nullptr) feed(ast::ToBinaryValue(value));
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1) {
    return base::Result<std::string>(errors::NewInternalError(errors::ErrInvalidOperation));
  }
  // The length is passed because the digest may contain zero bytes, at which a plain C string
  // would end.
  return std::string(reinterpret_cast<const char*>(digest), size);
}

// Orders by receiver, type arguments, arguments and return arguments, and looks at the globals
// last. The first difference decides.
int ProjectTestData::Compare(const ProjectTestData* a, const ProjectTestData* b) {
  if (auto c = CompareAbsent(a, b)) return *c;
  if (int c = ast::CompareNodes(a->Receiver.get(), b->Receiver.get())) return c;
  if (int c = a->TypeArguments.Compare(b->TypeArguments)) return c;
  if (int c = a->Arguments.Compare(b->Arguments)) return c;
  if (int c = a->ReturnArguments.Compare(b->ReturnArguments)) return c;
  // Stands in for absent globals, so that absent and empty compare as equal. It is static because
  // the references below must stay valid without a copy.
  static const std::map<std::string, ast::ExpressionPtr> kEmpty;
  const auto& ga = a->Globals.has_value() ? *a->Globals : kEmpty;
  const auto& gb = b->Globals.has_value() ? *b->Globals : kEmpty;
  // The number of globals counts before their names, so a single "z" sorts before the pair "a" and
  // "b". Equal sizes also let the loop below test one iterator for both maps.
  if (ga.size() != gb.size()) return ga.size() < gb.size() ? -1 : 1;
  ast::Expressions va = ast::Expressions::Empty();
  ast::Expressions vb = ast::Expressions::Empty();
  // All names are compared before any value. For {a: 2, b: 1} and {a: 1, c: 1} the names "b" and
  // "c" give -1, although the values under "a" differ earlier.
  for (auto ia = ga.begin(), ib = gb.begin(); ia != ga.end(); ++ia, ++ib) {
    if (int c = ast::CompareText(ia->first, ib->first)) return c;
    va.push_back(ia->second);
    vb.push_back(ib->second);
  }
  return va.Compare(vb);
}

ErrorPtr ProjectTestData::AddRedundantTypes(ast::Scope& scope, const Symbol& symbol) {
  // The type parameters are bound as a call with these type arguments binds them.
  std::shared_ptr<ast::Call> call;
  // Binding needs both sides: type parameters on the function and type arguments in the test.
  // Without either, the walk runs in the scope as it is.
  if (symbol.Function != nullptr && !symbol.Function->TypeParameters.empty() && !TypeArguments.empty()) {
    call = std::make_shared<ast::Call>();
    call->Function = symbol.Function;
    call->TypeArguments = TypeArguments;
    if (ErrorPtr err = call->ScopeVisit(scope)) return err;
  }
  // The error is kept and not returned at once, because the scope has to be left again after a
  // failed walk too. Otherwise the bindings of this call would remain for later users of the
  // scope.
  ErrorPtr err = adjustTypes(*this, scope, symbol, ast::AddRedundantTypeInSlot);
  if (call != nullptr) call->ScopeExit(scope);
  return err;
}

// Makes the same walk with the opposite change per slot, and binds no type parameters beforehand.
ErrorPtr ProjectTestData::RemoveRedundantTypes(ast::Scope& scope, const Symbol& symbol) {
  return adjustTypes(*this, scope, symbol, ast::RemoveRedundantTypeInSlot);
}

// The type arguments appear when there are any, while the other labels are printed even with
// nothing behind them. Globals come out in name order, one to a line.
std::string ProjectTestData::String() const {
  std::string out = "{\n\tReceiver: ";
  if (Receiver != nullptr) out += Receiver->String();
  out += ",\n";
  if (!TypeArguments.empty()) out += "\tTypeArguments: " + TypeArguments.String() + ",\n";
  out += "\tArguments: " + Arguments.String() + ",\n\tReturnArguments: " + ReturnArguments.String() +
         ",\n\tGlobals: ";
  if (Globals.has_value()) {
    for (const auto& [name, value] : *Globals) out += name + ":" + ast::StringOf(value) + "\n";
  }
  out += ",\n}";
  return out;
}

// Leaves out whatever is empty, so data without content is written as "{}". An empty globals map
// is left out as well and reads back as absent, which Compare regards as the same.
void ProjectTestData::WriteJson(base::JsonWriter& w) const {
  w.BeginObject();
  if (Receiver != nullptr) {
    w.Key("Receiver");
    WriteNodeJson(w, Receiver);
  }
  // The parameter is generic because the list of types and the lists of expressions are different
  // classes with the same way of iterating.
  auto list = [&](std::string_view key, const auto& l) {
    if (l.empty()) return;
    w.Key(key).BeginArray();
    for (const auto& n : l) WriteNodeJson(w, n);
    w.EndArray();
  };
  list("TypeArguments", TypeArguments);
  list("Arguments", Arguments);
  list("ReturnArguments", ReturnArguments);
  if (Globals.has_value() && !Globals->empty()) {
    w.Key("Globals").BeginObject();
    for (const auto& [name, value] : *Globals) {
      w.Key(name);
      WriteNodeJson(w, value);
    }
    w.EndObject();
  }
  w.EndObject();
}

namespace {

// Attaches the JSON text in question to the error as data, so that a report shows what could not
// be read.
ErrorPtr wrapRaw(const ErrorPtr& err, std::string_view raw) {
  return errors::NewInternalError(err, base::MakeData(std::string(raw)));
}

}  // namespace

// Reads into a separate record and moves it over this one at the end, so a failure leaves the
// object as it was. A JSON null succeeds and resets the object to empty data.
ErrorPtr ProjectTestData::UnmarshalJSON(std::string_view data) {
  // With the last argument false the parser throws nothing and marks bad input as discarded, which
  // is tested next.
  nlohmann::json doc = nlohmann::json::parse(data, nullptr, false);
  if (doc.is_discarded()) {
    return wrapRaw(base::NewError("invalid character in JSON input"), data);
  }
  ProjectTestData out;
  if (doc.is_null()) {
    *this = std::move(out);
    return nullptr;
  }
  if (!doc.is_object()) {
    return wrapRaw(base::NewError("json: cannot read " + base::JsonTypeName(doc) + " as an object"), data);
  }
  // Looks a key up by its exact name and returns a pointer into doc, or null when the key is
  // missing. The pointer is good for as long as doc is neither changed nor destroyed.
  auto member = [&](const char* name) -> const nlohmann::json* {
    auto it = doc.find(name);
    return it == doc.end() ? nullptr : &*it;
  };
  if (const auto* raw = member("Receiver")) {
    auto r = ast::UnmarshalJSONExpression(raw);
    // The error carries the text of this member alone. It is written anew from the parsed value,
    // so spacing and key order may differ from the input.
    if (!r.ok()) return wrapRaw(r.err, raw->dump());
    out.Receiver = r.value;
  }
  if (const auto* raw = member("TypeArguments")) {
    auto r = ast::UnmarshalJSONTypeSlice(raw);
    if (!r.ok()) return wrapRaw(r.err, raw->dump());
    out.TypeArguments = std::move(r.value);
  }
  if (const auto* raw = member("Arguments")) {
    auto r = ast::UnmarshalJSONExpressionSlice(raw);
    if (!r.ok()) return wrapRaw(r.err, raw->dump());
    out.Arguments = std::move(r.value);
  }
  if (const auto* raw = member("ReturnArguments")) {
    auto r = ast::UnmarshalJSONExpressionSlice(raw);
    if (!r.ok()) return wrapRaw(r.err, raw->dump());
    out.ReturnArguments = std::move(r.value);
  }
  if (const auto* raw = member("Globals")) {
    if (!raw->is_object() && !raw->is_null()) {
      return wrapRaw(base::NewError("json: cannot read " + base::JsonTypeName(*raw) + " as an object"), raw->dump());
    }
    // Null and an empty object both leave the globals absent, the same state as a missing key.
    if (raw->is_object() && !raw->empty()) {
      out.Globals.emplace();
      for (const auto& [name, value] : raw->items()) {
        auto r = ast::UnmarshalJSONExpression(&value);
        if (!r.ok()) return r.err;
        (*out.Globals)[name] = r.value;
      }
    }
  }
  *this = std::move(out);
  return nullptr;
}

PrettyValue ProjectTestData::ToPretty() const {
  return PrettyValue::Record(
      "model.ProjectTestData",
      {{"Receiver", Receiver != nullptr ? PrettyValue::Pointer(Receiver->ToPretty()) : PrettyValue::Nil()},
       {"TypeArguments", listPretty("ast.Types", TypeArguments)},
       {"Arguments", listPretty("ast.Expressions", Arguments)},
       {"ReturnArguments", listPretty("ast.Expressions", ReturnArguments)}});
}

// Checks just the upper bound, so TestAssessmentIncorrect has to remain the highest valid value. A
// constant added above it would be refused until this test is changed.
ErrorPtr ValidateTestAssessment(TestAssessment a) {
  if (a > TestAssessmentIncorrect) {
    return errors::NewInternalError(errors::ErrMalformedData, base::MakeData(PrettyValue::Uint(a, "model.TestAssessment")));
  }
  return nullptr;
}

// --- ProjectTest ------------------------------------------------------------------------

ErrorPtr ProjectTest::Verify(ast::Scope& scope, const std::shared_ptr<model::Symbol>& symbol) const {
  return verify(scope, symbol, false);
}

ErrorPtr ProjectTest::VerifyPartial(ast::Scope& scope, const std::shared_ptr<model::Symbol>& symbol) const {
  return verify(scope, symbol, true);
}

// Checks the shape against the symbol first and the values after it, so the value checks run on
// data whose counts already fit. The partial flag matters solely for how strictly the result is
// judged.
ErrorPtr ProjectTest::verify(ast::Scope& scope, const std::shared_ptr<model::Symbol>& symbol, bool partial) const {
  auto malformed = [&] { return errors::NewInternalError(errors::ErrMalformedData, dataOf(*this)); };
  if (symbol == nullptr || symbol->Function == nullptr) return malformed();
  const auto& f = *symbol->Function;
  // Compares two truth values: the data must have a receiver exactly when the function has one.
  if ((Data.Receiver != nullptr) != (f.Receiver != nullptr)) return malformed();
  // Type arguments may be left out completely, but if given there must be one for each type
  // parameter.
  if (!Data.TypeArguments.empty() && Data.TypeArguments.size() != f.TypeParameters.size()) return malformed();
  // Unlike in the walk over implied types, an empty list is no exception here. It passes just when
  // the function has no parameters and uses no globals.
  if (Data.Arguments.size() != symbol->GlobalUsages.size() + f.Parameters.size()) return malformed();
  // A test's own data holds inputs; the values that come back belong to the data of its result.
  if (!Data.ReturnArguments.empty()) return malformed();
  if (ErrorPtr err = Data.Verify(scope)) return err;
  // A test without a result is valid, for instance one that has not been run.
  if (Result == nullptr) return nullptr;
  return partial ? Result->VerifyPartial(scope, symbol) : Result->Verify(scope, symbol);
}

// Symbol and data make up the identity of a test. IDs, result, assessment and the nondeterministic
// flag do not count, so two tests that differ in these alone compare as equal.
int ProjectTest::Compare(const ProjectTest* a, const ProjectTest* b) {
  if (auto c = CompareAbsent(a, b)) return *c;
  if (int c = Symbol::Compare(a->Symbol.get(), b->Symbol.get())) return c;
  return ProjectTestData::Compare(&a->Data, &b->Data);
}

void ProjectTest::WriteJson(base::JsonWriter& w) const {
  w.BeginObject();
  w.Key("ProjectID").Uint(ProjectID);
  w.Key("ID").Uint(ID);
  WriteOptionalRecord(w, "Symbol", Symbol);
  w.Key("Data");
  Data.WriteJson(w);
  WriteOptionalRecord(w, "Result", Result);
  w.Key("Assessment").Uint(Assessment);
  w.Key("Nondeterministic").Bool(Nondeterministic);
  w.EndObject();
}

PrettyValue ProjectTest::ToPretty() const {
  return PrettyValue::Record("model.ProjectTest",
                             {{"ProjectID", PrettyValue::Uint(ProjectID)},
                              {"ID", PrettyValue::Uint(ID)},
                              {"Data", Data.ToPretty()},
                              {"Assessment", PrettyValue::Uint(Assessment, "model.TestAssessment")},
                              {"Nondeterministic", PrettyValue::Bool(Nondeterministic)}});
}

// --- ProjectTestResult -------------------------------------------------------------------

ErrorPtr ProjectTestResult::Verify(ast::Scope& scope, const std::shared_ptr<model::Symbol>& symbol) const {
  // The arguments are stored with the test, so a result that has its own is malformed.
  if (symbol == nullptr || symbol->Function == nullptr || !Data.Arguments.empty()) {
    return errors::NewInternalError(errors::ErrMalformedData, dataOf(*this));
  }
  // A differing number of return values needs an explanation in the form of problems. With two
  // declared returns and none recorded, the result passes if its problems have texts and fails if
  // there are none. A function without returns needs neither.
  if (Data.ReturnArguments.size() != symbol->Function->Returns.size() && !HasProblems()) {
    return errors::NewInternalError(errors::ErrNoReturnArgumentDataAndNoProblem, dataOf(*this));
  }
  return Data.Verify(scope);
}

ErrorPtr ProjectTestResult::VerifyPartial(ast::Scope& scope, const std::shared_ptr<model::Symbol>& symbol) const {
  // The partial check accepts any number of return values and needs no function on the symbol, but
  // arguments in a result remain forbidden.
  if (symbol == nullptr || !Data.Arguments.empty()) {
    return errors::NewInternalError(errors::ErrMalformedData, dataOf(*this));
  }
  return Data.Verify(scope);
}

// True if there is at least one problem and every one has a text. A single null or textless entry
// makes the answer false, so such a list cannot excuse missing return values in Verify.
bool ProjectTestResult::HasProblems() const {
  if (Problems.empty()) return false;
  for (const auto& p : Problems) {
    if (p == nullptr || p->Text.empty()) return false;
  }
  return true;
}

// Here one matching problem is enough, and null entries are skipped instead of deciding the
// answer.
bool ProjectTestResult::HasQuillmarkRelatedProblem() const {
  for (const auto& p : Problems) {
    if (p == nullptr) continue;
    auto s = p->Severity;
    if (s == errors::ProblemSeverityUnknown || s == errors::ProblemSeverityInternal ||
        s == errors::ProblemSeverityUnsupported) {
      return true;
    }
  }
  return false;
}

// Changes the problem objects themselves, so anyone else who holds a pointer to one sees the
// converted form.
void ProjectTestResult::ConvertErrorsToMessages() {
  for (const auto& p : Problems) {
    if (p != nullptr) p->ConvertErrorToMessage();
  }
}

int ProjectTestResult::Compare(const ProjectTestResult* a, const ProjectTestResult* b) {
  if (auto c = CompareAbsent(a, b)) return *c;
  // The link to the test is weak, and locking keeps the test alive during the comparison. If it is
  // gone, it counts as absent. Comparing tests does not look at their results, so this cannot lead
  // back here.
  auto ta = a->Test.lock();
  auto tb = b->Test.lock();
  if (int c = ProjectTest::Compare(ta.get(), tb.get())) return c;
  return ProjectTestData::Compare(&a->Data, &b->Data);
}

void ProjectTestResult::WriteJson(base::JsonWriter& w) const {
  w.BeginObject();
  w.Key("ProjectID").Uint(ProjectID);
  w.Key("ID").Uint(ID);
  w.Key("Test");
  if (auto test = Test.lock()) {
    // The test's own Result member would lead back here: written as null.
    ProjectTest copy = *test;
    // The change is made on a copy, so the real test keeps its result. Without this step the two
    // writers would call each other without end.
    if (copy.Result.get() == this) copy.Result = nullptr;
    copy.WriteJson(w);
  } else {
    w.Null();
  }
  w.Key("Problems");
  // An empty list of problems is written as null, not as an empty array.
  if (Problems.empty()) {
    w.Null();
  } else {
    w.BeginArray();
    for (const auto& p : Problems) {
      WriteOptionalRecord(w, p);
    }
    w.EndArray();
  }
  w.Key("CodeCoverage");
  // Coverage keeps a distinction that the problems lose: null means that none was recorded, and an
  // empty array that it was recorded without ranges.
  if (CodeCoverage.has_value()) {
    w.BeginArray();
    for (const auto& r : *CodeCoverage) WriteRangeJson(w, r);
    w.EndArray();
  } else {
    w.Null();
  }
  w.Key("Output").String(Output);
  w.Key("Data");
  Data.WriteJson(w);
  w.EndObject();
}

// The link to the test is not shown, and the printed test in turn omits its result, so printing
// either one cannot run in a circle.
PrettyValue ProjectTestResult::ToPretty() const {
  std::vector<PrettyValue> problems;
  for (const auto& p : Problems) problems.push_back(p != nullptr ? PrettyValue::Pointer(p->ToPretty()) : PrettyValue::Nil());
  return PrettyValue::Record("model.ProjectTestResult",
                             {{"ProjectID", PrettyValue::Uint(ProjectID)},
                              {"ID", PrettyValue::Uint(ID)},
                              {"Problems", PrettyValue::List("[]*model.AnalyzeProblem", std::move(problems))},
                              {"Output", PrettyValue::String(Output)},
                              {"Data", Data.ToPretty()}});
}

}  // namespace quillmark::model
