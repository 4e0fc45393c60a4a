// Path state: frames, clone, levels and calls, coverage, data access and
// held-back flows.
#include "symbolicexecution/path.h"
#include "model/ast/builders.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <iterator>

#include "base/format.h"
#include "log/log.h"
#include "mathutil/mathutil.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/errors.h"

namespace quillmark::symbolicexecution {

namespace errors = model::errors;

// --- Frames ----------------------------------------------------------------------

PathItemPtr PathItem::Clone() const {
  // Copy top-down, linking each copy to the copy of the frame below.
  PathItemPtr top = std::make_shared<PathItem>();
  PathItem* copy = top.get();
  for (const PathItem* f = this;;) {
    copy->Node = f->Node;
    copy->Phase = f->Phase;
    copy->Index = f->Index;
    copy->Results = f->Results;
    copy->ReturnedObject = f->ReturnedObject;
    f = f->Parent.get();
    if (f == nullptr) break;
    copy->Parent = std::make_shared<PathItem>();
    copy = copy->Parent.get();
  }
  return top;
}

PathItemPtr childFrame(const PathItemPtr& parent, const ast::NodePtr& n) {
  auto item = std::make_shared<PathItem>();
  item->Node = n;
  item->Parent = parent;
  return item;
}

PathItemPtr nextFlowNode(const PathItemPtr& parent, const ast::NodePtr& n, PathItemPhase phase) {
  if (parent == nullptr) base::Raise(errors::NewInternalError(errors::ErrNodeNotDefined, n));
  parent->Phase = phase;
  parent->Index = 0;
  return childFrame(parent, n);
}

void setNextPathItemPhase(PathItem& item, PathItemPhase next) {
  item.Phase = next;
  item.Index = 0;
}

void setNextFlexiblePathItemPhase(PathItem& item, int64_t count, PathItemPhase next) {
  ++item.Index;
  if (item.Index == count) {
    item.Phase = next;
    item.Index = 0;
  }
}

PathCoverageItem::~PathCoverageItem() {
  auto p = std::move(Parent);
  while (p != nullptr && p.use_count() == 1) {
    // The item was made non-const; only its last owner gets here.
    auto next = std::move(const_cast<PathCoverageItem&>(*p).Parent);
    p = std::move(next);
  }
}

// --- Path ------------------------------------------------------------------------

Path::Path(ast::Scope s) : scope(std::move(s)) {}

std::unique_ptr<Path> NewPath(ast::Scope scope) { return std::make_unique<Path>(std::move(scope)); }

std::string Path::ArrayPlace::Key() const {
  std::string key = root + "#" + std::to_string(level);
  for (const auto& f : fields) key += "." + f;
  return key;
}

std::string Path::ID() const { return base::Format("0x%x", static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this))); }

std::unique_ptr<Path> Path::Clone() {
  auto c = std::make_unique<Path>(scope.Clone());
  if (entryPoint != nullptr) c->entryPoint = entryPoint->Clone();
  c->symbolAssumptionViolated = symbolAssumptionViolated;
  c->isNondeterministic = isNondeterministic;
  c->deferredFlows = deferredFlows;
  c->objectFrames = objectFrames;
  c->constructedFrames = constructedFrames;
  c->partFrames = partFrames;
  c->parameters = parameters.Clone();
  c->problems = problems;
  c->problemOrigin = problemOrigin;
  c->coverage = coverage;
  c->scheduledCoverage = scheduledCoverage;
  c->convertsTextCase = convertsTextCase;
  c->dataAccess = dataAccess.Clone();
  c->stash = stash;
  c->metrics = metrics.Clone();
  c->hasReplaceConstraint = hasReplaceConstraint;
  c->hasTextCaseConstraint = hasTextCaseConstraint;
  c->sharedArrayCopied = sharedArrayCopied;
  c->freshArrays = freshArrays;
  c->freshFieldArrays = freshFieldArrays;
  c->arrayPlaces = arrayPlaces;
  c->arrayPlaceGenerations = arrayPlaceGenerations;
  c->arrayPlaceHolders = arrayPlaceHolders;
  c->arrayPlaceFields = arrayPlaceFields;
  c->sharedObjects = sharedObjects;
  c->neverNilVersions = neverNilVersions;
  c->constantVersions = constantVersions;
  c->constantBooleans = constantBooleans;
  c->excludedValues = excludedValues;
  c->constantContents = constantContents;
  c->textConversions = textConversions;
  c->lengthBounds = lengthBounds;
  c->searchedCharacters = searchedCharacters;
  c->sameLengths = sameLengths;
  c->lengthVersions = lengthVersions;
  c->boundedVersions = boundedVersions;
  c->sameValues = sameValues;
  c->divisorSources = divisorSources;
  c->interfaceOrigins = interfaceOrigins;
  c->exactObjects = exactObjects;
  c->madeObjectOrigins = madeObjectOrigins;
  c->partVersions = partVersions;
  c->requiresExistsKey = requiresExistsKey;
  c->typeBoundsArrayLengths = typeBoundsArrayLengths;
  c->simpleLoopStates = simpleLoopStates;
  c->constraints = constraints;
  c->satisfiableConstraints = satisfiableConstraints;
  c->optimizations = optimizations;
  c->types = types;
  c->typesSorted = typesSorted;
  c->ssaCount = ssaCount;
  if (log::IsLevelDebug()) log::Debugf("Path(%s).clone()->Path(%s)", ID(), c->ID());
  return c;
}

void Path::Push() {
  if (log::IsLevelDebug()) log::Debugf("Path(%s).Scope.push()", ID());
  dataAccess.Push();
  scope.Push();
}

namespace {

// The checks of a scope's Pop, made before anything changes.
void checkScopeLevelRemovable(const ast::Scope& scope) {
  int n = scope.CurrentScopeLevel();
  if (n <= 1) base::Raise("cannot remove last scope level");
  if (n - 1 == scope.GlobalIndex()) base::Raise("cannot remove the global scope level");
  if (n - 1 == scope.DependencyIndex()) base::Raise("cannot remove the dependency scope level");
}

}  // namespace

void Path::Pop() {
  if (log::IsLevelDebug()) log::Debugf("Path(%s).Scope.pop()", ID());
  if (dataAccess.Levels() <= 1) base::Raise("cannot remove last scope level");
  checkScopeLevelRemovable(scope);
  dataAccess.Pop();
  scope.Pop();
}

base::ErrorPtr Path::Call(const ast::FunctionPtr& f) {
  if (f == nullptr) base::Raise(errors::NewInternalError(errors::ErrNodeNotDefined));
  if (log::IsLevelDebug()) {
    log::Debugf("Path(%s).Scope.call(%s)", ID(), f->Name.empty() ? std::string("<AnonymousFunction>") : f->Name);
  }
  scope.Call(f);
  objectFrames.push_back(false);
  constructedFrames.push_back(nullptr);
  partFrames.push_back(nullptr);
  dataAccess.Push();
  int64_t depth = metrics.FunctionCall(f);
  if (depth >= ExecutionMaxRecursionDepth) {
    return std::make_shared<const errors::Problem>(
        nullptr, std::string(errors::RuntimeExceptionMaxRecursionDepthReached), errors::ProblemSeverityWarning);
  }
  return nullptr;
}

namespace {

bool onlyInheritedParts(const std::vector<std::string>& parts) {
  return std::all_of(parts.begin(), parts.end(), [](const std::string& p) { return ast::IsInheritedFieldName(p); });
}

}  // namespace

const Path::PartReceiver* Path::PartReceiver::WholeObject() const {
  if (!onlyInheritedParts(parts)) return nullptr;
  const PartReceiver* whole = this;
  while (whole->outer != nullptr && onlyInheritedParts(whole->outer->parts)) whole = whole->outer.get();
  return whole;
}

base::ErrorPtr Path::Return() {
  if (log::IsLevelDebug()) log::Debugf("Path(%s).Scope.return()", ID());
  if (scope.Stack.empty()) return errors::NewInternalError(errors::ErrEmptyStack);
  checkScopeLevelRemovable(scope);
  if (dataAccess.Levels() <= 1) base::Raise("cannot remove last scope level");
  ast::FunctionPtr f = scope.Stack.back();
  auto depth = metrics.RecursionDepths.find(f);
  if (depth == metrics.RecursionDepths.end() || depth->second <= 0) metrics.FunctionReturn(f);  // raises
  scope.Return();
  if (!objectFrames.empty()) objectFrames.pop_back();
  if (!constructedFrames.empty()) constructedFrames.pop_back();
  if (!partFrames.empty()) {
    if (const auto& part = partFrames.back()) {
      for (const auto& [place, shared] : part->marks) sharedObjects.Set(place, shared);
      if (part->receiverMarked) sharedObjects.Set(part->receiver, true);
    }
    partFrames.pop_back();
  }
  dataAccess.Pop();
  metrics.FunctionReturn(f);
  return nullptr;
}

namespace {

const ast::Function& innermostFunction(const ast::Scope& scope) {
  if (scope.Stack.empty() || scope.Stack.back() == nullptr) {
    base::Raise(errors::NewInternalError(errors::ErrEmptyStack));
  }
  return *scope.Stack.back();
}

}  // namespace

bool Path::InInitializer() const { return innermostFunction(scope).Modifier.IsInitializer(); }

bool Path::InStaticInitializer() const {
  const auto& m = innermostFunction(scope).Modifier;
  return m.IsInitializer() && m.IsStatic();
}

void Path::Cover(const ast::NodePtr& n, NodeCoverage c) {
  coverage = std::make_shared<const PathCoverageItem>(n, coverage, c);
}

uint64_t Path::nodeCoverageCount(const ast::NodePtr& target) const {
  uint64_t count = 0;
  for (const PathCoverageItem* item = coverage.get(); item != nullptr; item = item->Parent.get()) {
    if (item->Node == target) count += item->Coverage & NodeCoverageTrue;
  }
  return count;
}

ast::NodePtr resolveVariableReference(const ast::NodePtr& n) {
  if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(n)) {
    return ast::NewIdentifier(r->Reference);
  }
  return n;
}

namespace {

bool namesVariable(const ast::NodePtr& n) {
  return n != nullptr && (n->KindId() == ast::NodeKind::Identifier || n->KindId() == ast::NodeKind::Variable);
}

// The version an operand names: a variable's own, a reference's target.
const std::string* versionName(const ast::ExpressionPtr& e) {
  if (e == nullptr) return nullptr;
  if (e->KindId() == ast::NodeKind::Variable) return &static_cast<const ast::Variable&>(*e).Name;
  if (e->KindId() == ast::NodeKind::VariableReference) {
    return &static_cast<const ast::VariableReference&>(*e).Reference;
  }
  return nullptr;
}

}  // namespace

base::ErrorPtr Path::ReadAccess(const ast::NodePtr& n) {
  auto node = resolveVariableReference(n);
  if (!namesVariable(node)) return nullptr;
  return dataAccess.Read(scope, node);
}

base::ErrorPtr Path::WriteAccess(const ast::NodePtr& n) {
  auto node = resolveVariableReference(n);
  if (!namesVariable(node)) return nullptr;
  return dataAccess.Write(scope, node);
}

base::Result<bool> Path::NeedsNilDereferenceCheck(const ast::NodePtr& n) {
  auto read = dataAccess.IsLastAccessRead(scope, resolveVariableReference(n));
  return {!read.value, read.err};
}

bool Path::IsNeverNil(const ast::ExpressionPtr& e) const {
  if (e == nullptr) return false;
  switch (e->KindId()) {
    case ast::NodeKind::ExpressionUnary:
      return static_cast<const ast::ExpressionUnary&>(*e).Operator == ast::ExpressionUnaryOperatorKind::Reference;
    case ast::NodeKind::LiteralComposite:
      // A literal makes its value (an array literal its array).
      return true;
    case ast::NodeKind::ExpressionIndex:
      // An element the path fixed holds a literal or an object that is
      // never nil. Finding it reads the scope's declarations only.
      return const_cast<Path*>(this)->FixedElement(e) != nullptr;
    case ast::NodeKind::Variable:
    case ast::NodeKind::VariableReference:
    case ast::NodeKind::ExpressionSelect: {
      // A version, or a field of a memory object's version (see
      // NoteKnownParts), under its own name or the one it copies.
      if (const std::string* own = versionName(e)) {
        if (const bool* never = neverNilVersions.Find(*own); never != nullptr && *never) return true;
      }
      auto name = KnownValueName(e);
      if (!name) return false;
      const bool* never = neverNilVersions.Find(*name);
      return never != nullptr && *never;
    }
    default:
      return false;
  }
}

namespace {

// An integral primitive type of 1 to 64 bits, or null.
const ast::TypePrimitive* integralOfAtMost64Bits(const ast::TypePtr& t) {
  const auto* p = dynamic_cast<const ast::TypePrimitive*>(t.get());
  if (p == nullptr || !p->IsIntegral() || p->Size == 0 || p->Size > 64) return nullptr;
  return p;
}

// v modulo 2^Size, as the type reads those bits.
__int128 wrapToType(const ast::TypePrimitive& t, __int128 v) {
  const __int128 modulus = static_cast<__int128>(1) << t.Size;
  __int128 r = v % modulus;
  if (r < 0) r += modulus;
  if (!t.Unsigned && r >= modulus / 2) r -= modulus;
  return r;
}

std::optional<__int128> decimalLiteral(const std::string& text) {
  if (text.empty() || text.size() > 21) return std::nullopt;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  __int128 v = 0;
  for (; i < text.size(); i++) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  return text[0] == '-' ? -v : v;
}

// A character literal's number in its type: the model writes it quoted or
// as decimal text (see mathutil).
std::optional<__int128> characterLiteral(const ast::TypePrimitive& t, const std::string& text) {
  if (t.Size != 8 && t.Size != 16 && t.Size != 32) return std::nullopt;
  auto hex = mathutil::QuotedCharacterToHex(text, static_cast<int>(t.Size), t.Unsigned);
  if (hex.err || hex.value.empty() || hex.value.size() > 8) return std::nullopt;
  uint64_t v = 0;
  const char* end = hex.value.data() + hex.value.size();
  if (auto [at, ec] = std::from_chars(hex.value.data(), end, v, 16); ec != std::errc() || at != end) {
    return std::nullopt;
  }
  return wrapToType(t, static_cast<__int128>(v));
}

}  // namespace

std::optional<__int128> Path::ConstantInteger(const ast::ExpressionPtr& e) {
  if (e == nullptr) return std::nullopt;
  switch (e->KindId()) {
    case ast::NodeKind::Literal: {
      const auto& l = static_cast<const ast::Literal&>(*e);
      const auto* t = integralOfAtMost64Bits(l.Type);
      if (t == nullptr) return std::nullopt;
      if (t->Kind == ast::TypePrimitiveKind::Char) return characterLiteral(*t, l.Value);
      auto v = decimalLiteral(l.Value);
      // A literal outside its type's range is no number this folding knows.
      if (!v || wrapToType(*t, *v) != *v) return std::nullopt;
      return v;
    }
    case ast::NodeKind::Variable:
    case ast::NodeKind::VariableReference:
    case ast::NodeKind::ExpressionSelect: {
      // A version, or a field of a memory object's version, under its own
      // name or the one it copies (see sameValues).
      if (const std::string* own = versionName(e)) {
        if (const __int128* v = constantVersions.Find(*own)) return *v;
      }
      auto name = KnownValueName(e);
      if (!name) return std::nullopt;
      if (const __int128* v = constantVersions.Find(*name)) return *v;
      // A version that holds a length the path's conditions fixed.
      if (e->KindId() == ast::NodeKind::ExpressionSelect) return std::nullopt;
      const LengthOffset* measured = lengthVersions.Find(*name);
      if (measured == nullptr || measured->name.empty()) return std::nullopt;
      const std::shared_ptr<const ConstantContents>* contents = constantContents.Find(measured->name);
      if (contents == nullptr || *contents == nullptr) return std::nullopt;
      return (*contents)->length + measured->offset;
    }
    case ast::NodeKind::ExpressionUnary: {
      const auto& u = static_cast<const ast::ExpressionUnary&>(*e);
      if (u.Operator != ast::ExpressionUnaryOperatorKind::Length) return std::nullopt;
      if (auto contents = ConstantContentsOf(u.X)) return contents->length;
      // An array made as long as another value the path fixed the length of.
      auto name = KnownValueName(u.X);
      const std::string* same = name ? sameLengths.Find(*name) : nullptr;
      if (same == nullptr) return std::nullopt;
      const std::shared_ptr<const ConstantContents>* v = constantContents.Find(*same);
      if (v == nullptr || *v == nullptr) return std::nullopt;
      return (*v)->length;
    }
    case ast::NodeKind::ExpressionIndexOf: {
      // A search of a text the path fixed for a character or a text it
      // fixed, from a place inside the text: where the search begins the
      // string theory's answer and the languages' agree.
      const auto& x = static_cast<const ast::ExpressionIndexOf&>(*e);
      auto within = ast::ExpressionPrimitiveType(scope, x.Element);
      auto sought = ast::ExpressionPrimitiveType(scope, x.Search);
      if (within.err || sought.err || within.value == nullptr || sought.value == nullptr ||
          within.value->Kind != ast::TypePrimitiveKind::String) {
        return std::nullopt;
      }
      auto text = ConstantContentsOf(x.Element);
      if (text == nullptr || static_cast<__int128>(text->elements.size()) != text->length) return std::nullopt;
      std::vector<std::optional<__int128>> needle;
      if (sought.value->Kind == ast::TypePrimitiveKind::Char) {
        needle.push_back(ConstantInteger(x.Search));
      } else if (sought.value->Kind == ast::TypePrimitiveKind::String) {
        auto contents = ConstantContentsOf(x.Search);
        if (contents == nullptr || static_cast<__int128>(contents->elements.size()) != contents->length) {
          return std::nullopt;
        }
        needle = contents->elements;
      } else {
        return std::nullopt;
      }
      auto offset = ConstantInteger(x.Offset);
      if (needle.empty() || !offset || *offset < 0 || *offset > text->length) return std::nullopt;
      for (const auto& c : needle) {
        if (!c) return std::nullopt;
      }
      for (const auto& c : text->elements) {
        if (!c) return std::nullopt;
      }
      const auto& h = text->elements;
      for (size_t at = static_cast<size_t>(*offset); at + needle.size() <= h.size(); ++at) {
        if (std::equal(needle.begin(), needle.end(), h.begin() + static_cast<std::ptrdiff_t>(at))) {
          return static_cast<__int128>(at);
        }
      }
      return -1;
    }
    case ast::NodeKind::ExpressionIndex: {
      // An element of a text or an array the path fixed.
      const auto& x = static_cast<const ast::ExpressionIndex&>(*e);
      auto contents = ConstantContentsOf(x.Element);
      if (contents == nullptr || contents->elements.empty()) return std::nullopt;
      auto i = ConstantInteger(x.Index);
      if (!i || *i < 0 || *i >= static_cast<__int128>(contents->elements.size())) return std::nullopt;
      return contents->elements[static_cast<size_t>(*i)];
    }
    case ast::NodeKind::ExpressionCast: {
      const auto& c = static_cast<const ast::ExpressionCast&>(*e);
      const auto* to = integralOfAtMost64Bits(c.Type);
      if (to == nullptr) return std::nullopt;
      auto from = ast::ExpressionPrimitiveType(scope, c.X);
      if (from.err || integralOfAtMost64Bits(from.value) == nullptr) return std::nullopt;
      auto v = ConstantInteger(c.X);
      if (!v) return std::nullopt;
      return wrapToType(*to, *v);
    }
    case ast::NodeKind::ExpressionBinary: {
      const auto& b = static_cast<const ast::ExpressionBinary&>(*e);
      using Op = ast::ExpressionBinaryOperatorKind;
      const bool shift = b.Operator == Op::ShiftLeft || b.Operator == Op::ShiftRight ||
                         b.Operator == Op::ShiftRightUnsigned;
      if (b.Operator != Op::Add && b.Operator != Op::Subtract && b.Operator != Op::Multiply &&
          b.Operator != Op::BitwiseAnd && b.Operator != Op::BitwiseOr && b.Operator != Op::BitwiseXor && !shift) {
        return std::nullopt;
      }
      auto t = ast::ExpressionPrimitiveType(scope, e);
      if (t.err) return std::nullopt;
      const auto* p = integralOfAtMost64Bits(t.value);
      if (p == nullptr) return std::nullopt;
      auto x = ConstantInteger(b.X);
      if (!x) return std::nullopt;
      auto y = ConstantInteger(b.Y);
      if (!y) return std::nullopt;
      if (shift) {
        // Only counts below the width, where every language's shift and the
        // solver's agree (a translation masks a count as its language does).
        if (*y < 0 || *y >= p->Size) return std::nullopt;
        const int count = static_cast<int>(*y);
        if (b.Operator == Op::ShiftLeft) {
          __int128 r = 0;
          if (__builtin_mul_overflow(*x, static_cast<__int128>(1) << count, &r)) return std::nullopt;
          return wrapToType(*p, r);
        }
        // ">>" of a signed value keeps its sign; otherwise the width's bits
        // move down with zeros shifted in.
        if (b.Operator == Op::ShiftRight && !p->Unsigned) return wrapToType(*p, *x >> count);
        __int128 bits = *x;
        if (bits < 0) bits += static_cast<__int128>(1) << p->Size;
        return wrapToType(*p, bits >> count);
      }
      // Both operands hold at most 64 bits: sums and differences fit 128
      // bits, a product of two large unsigned ones may not.
      // The bitwise operators work on the two's complement bits, which a
      // value held sign-extended in 128 bits keeps.
      __int128 r = 0;
      if (b.Operator == Op::BitwiseAnd) {
        r = *x & *y;
      } else if (b.Operator == Op::BitwiseOr) {
        r = *x | *y;
      } else if (b.Operator == Op::BitwiseXor) {
        r = *x ^ *y;
      } else if (b.Operator == Op::Add) {
        r = *x + *y;
      } else if (b.Operator == Op::Subtract) {
        r = *x - *y;
      } else if (__builtin_mul_overflow(*x, *y, &r)) {
        return std::nullopt;
      }
      return wrapToType(*p, r);
    }
    default:
      return std::nullopt;
  }
}

namespace {

using Contents = Path::ConstantContents;
using ContentsPtr = std::shared_ptr<const Contents>;

// Arrays longer than this keep their length only: every element write
// copies the elements.
constexpr __int128 kConstantElementsMaximum = 4096;

bool hasType(ast::Scope& scope, const ast::ExpressionPtr& value, const ast::TypePtr& t);

// A text literal whose characters are printable ASCII: every encoding of
// the model (bytes, UTF-16 code units, the solver's characters) counts and
// numbers it alike. Anything else is left to the solver.
ContentsPtr plainText(const ast::Literal& l) {
  if (l.Type == nullptr || l.Type->Kind != ast::TypePrimitiveKind::String) return nullptr;
  auto out = std::make_shared<Contents>();
  out->length = static_cast<__int128>(l.Value.size());
  for (const char c : l.Value) {
    if (c < 0x20 || c > 0x7e) return nullptr;
    if (out->length <= kConstantElementsMaximum) out->elements.emplace_back(static_cast<__int128>(c));
  }
  return out;
}

// The element type of a dynamic array type (null for anything else).
std::shared_ptr<ast::TypeArray> dynamicArray(ast::Scope& scope, const ast::TypePtr& t) {
  auto resolved = ast::ResolveReferencesAndAliases(scope, t);
  auto array = resolved.err ? nullptr : std::dynamic_pointer_cast<ast::TypeArray>(resolved.value);
  return array != nullptr && !array->IsStatic() ? array : nullptr;
}

}  // namespace

ContentsPtr Path::ConstantContentsOf(const ast::ExpressionPtr& e) {
  if (e == nullptr) return nullptr;
  switch (e->KindId()) {
    case ast::NodeKind::Literal:
      return plainText(static_cast<const ast::Literal&>(*e));
    case ast::NodeKind::Variable:
    case ast::NodeKind::VariableReference: {
      if (const ContentsPtr* v = constantContents.Find(*versionName(e)); v != nullptr) return *v;
      auto name = KnownValueName(e);
      if (!name) return nullptr;
      const ContentsPtr* v = constantContents.Find(*name);
      return v == nullptr ? nullptr : *v;
    }
    case ast::NodeKind::ExpressionUnary: {
      const auto& u = static_cast<const ast::ExpressionUnary&>(*e);
      using UOp = ast::ExpressionUnaryOperatorKind;
      // A new object holding the value.
      if (u.Operator == UOp::Reference) return ConstantContentsOf(u.X);
      if (u.Operator != UOp::ToUpperCase && u.Operator != UOp::ToLowerCase) return nullptr;
      // A case conversion maps each character by itself (as the encoding's
      // character functions do, up to U+00FF) and keeps the length.
      auto x = ConstantContentsOf(u.X);
      if (x == nullptr) return nullptr;
      auto out = std::make_shared<Contents>();
      out->length = x->length;
      const bool upper = u.Operator == UOp::ToUpperCase;
      for (const auto& c : x->elements) {
        // Beyond U+00FF, and the three Latin-1 letters whose upper case
        // lies outside it or is two letters (U+00B5, U+00DF, U+00FF), the
        // character is not known here.
        if (!c || *c < 0 || *c > 0xFF || (upper && (*c == 0xB5 || *c == 0xDF || *c == 0xFF))) {
          out->elements.push_back(std::nullopt);
          continue;
        }
        const __int128 k = *c;
        const bool moves = upper ? ((k >= 97 && k <= 122) || (k >= 224 && k <= 246) || (k >= 248 && k <= 254))
                                 : ((k >= 65 && k <= 90) || (k >= 192 && k <= 214) || (k >= 216 && k <= 222));
        out->elements.push_back(moves ? (upper ? k - 32 : k + 32) : k);
      }
      return out;
    }
    case ast::NodeKind::ExpressionSlice: {
      // A part of a text, between places inside it that the path fixed.
      const auto& x = static_cast<const ast::ExpressionSlice&>(*e);
      auto t = ast::ExpressionPrimitiveType(scope, x.Element);
      if (t.err || t.value == nullptr || t.value->Kind != ast::TypePrimitiveKind::String) return nullptr;
      auto whole = ConstantContentsOf(x.Element);
      if (whole == nullptr) return nullptr;
      std::optional<__int128> begin = x.Begin == nullptr ? std::optional<__int128>(0) : ConstantInteger(x.Begin);
      std::optional<__int128> end = x.End == nullptr ? std::optional<__int128>(whole->length) : ConstantInteger(x.End);
      if (!begin || !end || *begin < 0 || *begin > *end || *end > whole->length) return nullptr;
      auto out = std::make_shared<Contents>();
      out->length = *end - *begin;
      if (static_cast<__int128>(whole->elements.size()) == whole->length) {
        out->elements.assign(whole->elements.begin() + static_cast<std::ptrdiff_t>(*begin),
                             whole->elements.begin() + static_cast<std::ptrdiff_t>(*end));
      }
      return out;
    }
    case ast::NodeKind::ExpressionSelect: {
      // A field of a memory object's version.
      const auto& s = static_cast<const ast::ExpressionSelect&>(*e);
      const std::string* object = versionName(s.Element);
      if (object != nullptr) {
        if (const ContentsPtr* v = constantContents.Find(*object + "." + s.Selector); v != nullptr) return *v;
      }
      auto name = KnownValueName(e);
      if (!name) return nullptr;
      const ContentsPtr* v = constantContents.Find(*name);
      return v == nullptr ? nullptr : *v;
    }
    case ast::NodeKind::ExpressionIndex: {
      // An element the path fixed: the text literal it holds.
      auto fixed = FixedElement(e);
      return fixed == nullptr ? nullptr : ConstantContentsOf(fixed);
    }
    case ast::NodeKind::Make: {
      // A new array of that many zeros (a map's number is a capacity only).
      const auto& m = static_cast<const ast::Make&>(*e);
      auto array = dynamicArray(scope, m.Type);
      if (array == nullptr) return nullptr;
      auto n = ConstantInteger(m.Length);
      if (!n || *n < 0) return nullptr;
      auto out = std::make_shared<Contents>();
      out->length = *n;
      auto element = ast::ResolveReferencesAndAliases(scope, array->Type);
      if (!element.err && integralOfAtMost64Bits(element.value) != nullptr && *n <= kConstantElementsMaximum) {
        out->elements.assign(static_cast<size_t>(*n), __int128{0});
      }
      return out;
    }
    case ast::NodeKind::LiteralComposite: {
      // An array literal of plain elements (no element placed by its index).
      const auto& c = static_cast<const ast::LiteralComposite&>(*e);
      auto array = dynamicArray(scope, c.Type);
      if (array == nullptr) return nullptr;
      auto out = std::make_shared<Contents>();
      out->length = static_cast<__int128>(c.Values.size());
      auto element = ast::ResolveReferencesAndAliases(scope, array->Type);
      const auto* p = element.err ? nullptr : integralOfAtMost64Bits(element.value);
      const bool known = p != nullptr && out->length <= kConstantElementsMaximum;
      // The texts and objects of a table of literals.
      const bool held = p == nullptr && out->length <= kConstantElementsMaximum;
      bool anyHeld = false;
      for (const auto& v : c.Values) {
        if (v == nullptr || v->KindId() == ast::NodeKind::ExpressionKeyValue) return nullptr;
        if (held) {
          out->values.push_back(fixedElementValue(v, array->Type));
          anyHeld = anyHeld || out->values.back() != nullptr;
        }
        if (!known) continue;
        auto n = ConstantInteger(v);
        out->elements.push_back(n ? std::optional<__int128>(wrapToType(*p, *n)) : std::nullopt);
      }
      if (!anyHeld) out->values.clear();
      return out;
    }
    case ast::NodeKind::ExpressionConvert: {
      // The text of one UTF-16 unit (Java's char) is one unit long; it
      // holds the character where the path fixed it, up to U+00FF as the
      // model's texts do. A Go rune's text may take several bytes.
      const auto& c = static_cast<const ast::ExpressionConvert&>(*e);
      auto to = ast::ExpressionPrimitiveType(scope, e);
      if (to.err || to.value == nullptr || to.value->Kind != ast::TypePrimitiveKind::String ||
          (to.value->Size & ast::CharacterEncodingUCS2) == 0) {
        return nullptr;
      }
      auto from = ast::ExpressionPrimitiveType(scope, c.X);
      if (from.err || from.value == nullptr || from.value->Kind != ast::TypePrimitiveKind::Char ||
          from.value->Size != 16) {
        return nullptr;
      }
      auto out = std::make_shared<Contents>();
      out->length = 1;
      auto code = ConstantInteger(c.X);
      out->elements.emplace_back(code && *code >= 0 && *code <= 0xFF ? code : std::nullopt);
      return out;
    }
    case ast::NodeKind::ExpressionBinary: {
      // A concatenation is as long as its two texts, and holds what they
      // hold.
      const auto& b = static_cast<const ast::ExpressionBinary&>(*e);
      if (b.Operator != ast::ExpressionBinaryOperatorKind::Add) return nullptr;
      auto t = ast::ExpressionPrimitiveType(scope, e);
      if (t.err || t.value == nullptr || t.value->Kind != ast::TypePrimitiveKind::String) return nullptr;
      auto x = ConstantContentsOf(b.X);
      if (x == nullptr) return nullptr;
      auto y = ConstantContentsOf(b.Y);
      if (y == nullptr) return nullptr;
      auto out = std::make_shared<Contents>();
      out->length = x->length + y->length;
      const bool known = static_cast<__int128>(x->elements.size()) == x->length &&
                         static_cast<__int128>(y->elements.size()) == y->length &&
                         out->length <= kConstantElementsMaximum;
      if (known) {
        out->elements = x->elements;
        out->elements.insert(out->elements.end(), y->elements.begin(), y->elements.end());
      }
      return out;
    }
    case ast::NodeKind::ArrayStore: {
      // An element write keeps an array's length (a map's may grow).
      const auto& a = static_cast<const ast::ArrayStore&>(*e);
      auto t = ast::ResolveExpressionType(scope, a.Array);
      if (t.err) return nullptr;
      auto array = dynamicArray(scope, t.value);
      if (array == nullptr) return nullptr;
      auto before = ConstantContentsOf(a.Array);
      if (before == nullptr) return nullptr;
      auto out = std::make_shared<Contents>(*before);
      auto i = ConstantInteger(a.Index);
      if (!out->values.empty()) {
        // A table of texts or objects holds what was written at a place the
        // path fixed, and nothing known after a write anywhere else.
        if (!i || *i < 0 || *i >= static_cast<__int128>(out->values.size())) {
          out->values.clear();
        } else {
          out->values[static_cast<size_t>(*i)] = fixedElementValue(a.Value, array->Type);
        }
      }
      if (out->elements.empty()) return out;
      if (!i || *i < 0 || *i >= static_cast<__int128>(out->elements.size())) {
        // An element the path does not fix, or a write that throws.
        out->elements.clear();
        return out;
      }
      std::optional<__int128> value;
      auto element = ast::ResolveReferencesAndAliases(scope, array->Type);
      const auto* p = element.err ? nullptr : integralOfAtMost64Bits(element.value);
      if (p != nullptr) {
        if (auto v = ConstantInteger(a.Value)) value = wrapToType(*p, *v);
      }
      out->elements[static_cast<size_t>(*i)] = value;
      return out;
    }
    default:
      return nullptr;
  }
}

std::optional<Path::TextConversion> Path::TextConversionOf(const ast::ExpressionPtr& e) const {
  if (e == nullptr) return std::nullopt;
  auto known = [this](const std::string& name) -> std::optional<TextConversion> {
    const TextConversion* v = textConversions.Find(name);
    if (v == nullptr || v->source == nullptr) return std::nullopt;
    return *v;
  };
  switch (e->KindId()) {
    case ast::NodeKind::ExpressionUnary: {
      const auto& u = static_cast<const ast::ExpressionUnary&>(*e);
      using UOp = ast::ExpressionUnaryOperatorKind;
      if (u.X == nullptr || (u.Operator != UOp::ToUpperCase && u.Operator != UOp::ToLowerCase)) return std::nullopt;
      return TextConversion{u.Operator == UOp::ToUpperCase, u.X};
    }
    case ast::NodeKind::Variable:
    case ast::NodeKind::VariableReference: {
      if (auto v = known(*versionName(e))) return v;
      break;
    }
    case ast::NodeKind::ExpressionSelect: {
      const auto& s = static_cast<const ast::ExpressionSelect&>(*e);
      const std::string* object = versionName(s.Element);
      if (object == nullptr) break;
      if (auto v = known(*object + "." + s.Selector)) return v;
      break;
    }
    default:
      return std::nullopt;
  }
  auto name = KnownValueName(e);
  if (!name) return std::nullopt;
  return known(*name);
}

// The parts ("@A.@B") that lead from the class of x's type to the class of
// target: empty for the same class, none when target is no class x's class
// extends.
std::optional<std::string> Path::partTowards(const ast::ExpressionPtr& x, const ast::TypePtr& target) const {
  // Resolving types looks names up without changing the scope.
  auto& s = const_cast<ast::Scope&>(scope);
  auto from = ast::ResolveExpressionType(s, x);
  if (from.err || from.value == nullptr || target == nullptr) return std::nullopt;
  if (from.value->KindId() != ast::NodeKind::TypePointer || ast::ResolvePointer(target) == target) {
    return std::nullopt;
  }
  auto wanted = ast::ResolveStruct(s, target);
  auto start = ast::ResolveStruct(s, from.value);
  if (!wanted.ok() || !start.ok() || wanted.value == nullptr || start.value == nullptr) return std::nullopt;
  std::string path;
  ast::TypeStructPtr at = start.value;
  for (int depth = 0; depth < 16 && at != nullptr; ++depth) {
    if (at->Name == wanted.value->Name) return path;
    ast::TypeStructPtr next;
    std::string step;
    for (const auto& f : at->Fields(s)) {
      if (f == nullptr || !ast::IsInheritedFieldName(f->Name)) continue;
      auto parent = ast::ResolveStruct(s, f->Type);
      if (!parent.ok() || parent.value == nullptr) continue;
      // Java classes have one parent class; interfaces are no parts.
      next = parent.value;
      step = f->Name;
      if (next->Name == wanted.value->Name) break;
    }
    if (next == nullptr) return std::nullopt;
    path = path.empty() ? step : path + "." + step;
    at = next;
  }
  return std::nullopt;
}

std::optional<std::string> Path::KnownValueName(const ast::ExpressionPtr& e) const {
  if (e == nullptr) return std::nullopt;
  std::string name;
  switch (e->KindId()) {
    case ast::NodeKind::Variable:
    case ast::NodeKind::VariableReference:
      name = *versionName(e);
      break;
    case ast::NodeKind::ExpressionSelect: {
      const auto& s = static_cast<const ast::ExpressionSelect&>(*e);
      auto object = KnownValueName(s.Element);
      if (!object) return std::nullopt;
      name = *object + "." + s.Selector;
      break;
    }
    case ast::NodeKind::ExpressionIndex: {
      // An element the path fixed: the object's version it holds. Finding
      // it reads the scope's declarations only.
      const std::string* held = versionName(const_cast<Path*>(this)->FixedElement(e));
      if (held == nullptr) return std::nullopt;
      name = *held;
      break;
    }
    case ast::NodeKind::ExpressionCast: {
      // An object seen as one of its classes: itself, or the part of that
      // class within it. Nothing for a cast down or to anything else.
      const auto& c = static_cast<const ast::ExpressionCast&>(*e);
      auto object = KnownValueName(c.X);
      if (!object) return std::nullopt;
      auto part = partTowards(c.X, c.Type);
      if (!part) return std::nullopt;
      name = part->empty() ? *object : *object + "." + *part;
      break;
    }
    default:
      return std::nullopt;
  }
  const std::string* same = sameValues.Find(name);
  return same != nullptr ? *same : name;
}

namespace {

// Whether value has exactly the type t (both resolved): a copy that changes
// the static type (an upcast) may select another class's field of the same
// name, so it is not followed. A pointer may reach here with its class
// expanded on one side (a declared variable's type, a memory object's) and
// named on the other (a field's declared type): the two are compared in
// their canonical form, classes by name.
bool hasType(ast::Scope& scope, const ast::ExpressionPtr& value, const ast::TypePtr& t) {
  if (value == nullptr || t == nullptr) return false;
  auto vt = ast::ResolveExpressionType(scope, value);
  if (vt.err || vt.value == nullptr) return false;
  auto a = ast::ResolveReferencesAndAliases(scope, vt.value);
  auto b = ast::ResolveReferencesAndAliases(scope, t);
  if (a.err || b.err || a.value == nullptr || b.value == nullptr) return false;
  if (ast::CompareNodes(a.value, b.value) == 0) return true;
  if (a.value->KindId() != ast::NodeKind::TypePointer || b.value->KindId() != ast::NodeKind::TypePointer) return false;
  auto ca = ast::Resolve(scope, a.value);
  auto cb = ast::Resolve(scope, b.value);
  return !ca.err && !cb.err && ca.value != nullptr && cb.value != nullptr && ast::CompareNodes(ca.value, cb.value) == 0;
}

}  // namespace

ast::ExpressionPtr Path::fixedElementValue(const ast::ExpressionPtr& v, const ast::TypePtr& elementType) {
  if (v == nullptr || elementType == nullptr) return nullptr;
  auto element = ast::ResolveReferencesAndAliases(scope, elementType);
  if (element.err || element.value == nullptr) return nullptr;
  if (!hasType(scope, v, elementType)) return nullptr;
  if (const auto* p = dynamic_cast<const ast::TypePrimitive*>(element.value.get())) {
    // A text literal of plain ASCII (see plainText).
    if (p->Kind != ast::TypePrimitiveKind::String || v->KindId() != ast::NodeKind::Literal ||
        plainText(static_cast<const ast::Literal&>(*v)) == nullptr) {
      return nullptr;
    }
    return v;
  }
  // An object the path made (a version, or a reference to one), of exactly
  // the element type and never nil. Versions never change, so the element
  // holds that version's value for as long as the array version lasts. An
  // element that is an array itself is not followed: writes through a
  // second name of it would not reach this one.
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(element.value);
  if (pointer == nullptr) return nullptr;
  if (auto to = ast::ResolveReferencesAndAliases(scope, pointer->Type);
      to.err || to.value == nullptr || to.value->KindId() == ast::NodeKind::TypeArray) {
    return nullptr;
  }
  const std::string* version = versionName(v);
  if (version == nullptr || !IsNeverNil(v)) return nullptr;
  if (v->KindId() == ast::NodeKind::Variable) return v;
  auto held = std::make_shared<ast::Variable>();
  held->Name = *version;
  held->Type = static_cast<const ast::VariableReference&>(*v).Type;
  return held;
}

ast::ExpressionPtr Path::FixedElement(const ast::ExpressionPtr& e, const ast::TypePtr& t) {
  if (e == nullptr || e->KindId() != ast::NodeKind::ExpressionIndex) return nullptr;
  const auto& x = static_cast<const ast::ExpressionIndex&>(*e);
  auto contents = ConstantContentsOf(x.Element);
  if (contents == nullptr || contents->values.empty()) return nullptr;
  auto i = ConstantInteger(x.Index);
  if (!i || *i < 0 || *i >= static_cast<__int128>(contents->values.size())) return nullptr;
  auto value = contents->values[static_cast<size_t>(*i)];
  if (value == nullptr || (t != nullptr && !hasType(scope, value, t))) return nullptr;
  return value;
}

void Path::NoteKnownParts(const std::string& name, const ast::ExpressionPtr& value, const ast::TypePtr& type) {
  if (auto contents = ConstantContentsOf(value)) {
    constantContents.Set(name, contents);
  } else if (constantContents.Contains(name)) {
    constantContents.Set(name, nullptr);
  }
  if (auto conversion = TextConversionOf(value)) {
    textConversions.Set(name, *conversion);
  } else if (textConversions.Contains(name)) {
    textConversions.Set(name, TextConversion{});
  }
  if (auto measured = madeAsLongAs(value)) {
    sameLengths.Set(name, lengthName(*measured));
  } else if (sameLengths.Contains(name)) {
    sameLengths.Set(name, name);
  }
  if (auto measured = lengthOffset(value)) {
    lengthVersions.Set(name, *measured);
  } else if (lengthVersions.Contains(name)) {
    lengthVersions.Set(name, LengthOffset{});
  }
  // A part of an object is that part whatever instance of its generic class
  // the receiver or the part's place names.
  auto noteSame = [this](const std::string& target, const ast::ExpressionPtr& v, const ast::TypePtr& t, bool part) {
    std::optional<std::string> same;
    auto select = std::dynamic_pointer_cast<ast::ExpressionSelect>(v);
    part = part || (select != nullptr && ast::IsInheritedFieldName(select->Selector));
    if (part || (t != nullptr && hasType(scope, v, t))) same = KnownValueName(v);
    if (same && *same != target) {
      sameValues.Set(target, *same);
    } else if (sameValues.Contains(target)) {
      sameValues.Set(target, target);
    }
  };
  noteSame(name, value, type, false);
  // A memory object made from a literal of a class: its fields' contents,
  // and the fields that hold an object made on the path.
  auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(value);
  if (u == nullptr || u->Operator != ast::ExpressionUnaryOperatorKind::Reference) return;
  auto c = std::dynamic_pointer_cast<ast::LiteralComposite>(u->X);
  if (c == nullptr || c->Type == nullptr) return;
  // A class's own struct, or an instance of a generic class.
  auto fields = ast::Fields(scope, c->Type);
  if (fields.err) return;
  for (size_t k = 0; k < c->Values.size(); ++k) {
    const auto& v = c->Values[k];
    std::string field;
    ast::ExpressionPtr fieldValue;
    if (auto fv = std::dynamic_pointer_cast<ast::ExpressionFieldValue>(v)) {
      field = fv->Field;
      fieldValue = fv->Value;
    } else if (k < fields.value.size() && fields.value[k] != nullptr) {
      field = fields.value[k]->Name;
      fieldValue = v;
    } else {
      continue;
    }
    if (auto contents = ConstantContentsOf(fieldValue)) constantContents.Set(name + "." + field, contents);
    if (auto conversion = TextConversionOf(fieldValue)) textConversions.Set(name + "." + field, *conversion);
    if (IsNeverNil(fieldValue)) neverNilVersions.Set(name + "." + field, true);
    ast::TypePtr fieldType;
    for (const auto& f : fields.value) {
      if (f != nullptr && f->Name == field) fieldType = f->Type;
    }
    // A number or a truth value the field is given (a constant, or one the
    // path fixed, a number in the field's range): reads of the field,
    // through later versions of the object and copies of it (sameValues),
    // fold to it.
    if (fieldType != nullptr) {
      auto resolved = ast::ResolveReferencesAndAliases(scope, fieldType);
      const auto* p = resolved.err ? nullptr : integralOfAtMost64Bits(resolved.value);
      auto number = p != nullptr ? ConstantInteger(fieldValue) : std::nullopt;
      if (number && wrapToType(*p, *number) == *number) constantVersions.Set(name + "." + field, *number);
      const auto* b = resolved.err ? nullptr : dynamic_cast<const ast::TypePrimitive*>(resolved.value.get());
      if (b != nullptr && b->Kind == ast::TypePrimitiveKind::Bool) {
        if (auto decided = ConstantCondition(fieldValue)) constantBooleans.Set(name + "." + field, *decided);
      }
    }
    noteSame(name + "." + field, fieldValue, fieldType, ast::IsInheritedFieldName(field));
  }
}

Path::IntegerBounds Path::RangeOfType(const ast::TypePrimitive& t) {
  const __int128 modulus = static_cast<__int128>(1) << t.Size;
  return t.Unsigned ? IntegerBounds{0, modulus - 1} : IntegerBounds{-(modulus / 2), modulus / 2 - 1};
}

std::optional<Path::IntegerBounds> Path::lengthBoundsOf(const ast::ExpressionPtr& e) {
  auto measured = lengthOffset(e);
  if (!measured) return std::nullopt;
  auto t = ast::ExpressionPrimitiveType(scope, e);
  if (t.err) return std::nullopt;
  const auto* p = integralOfAtMost64Bits(t.value);
  if (p == nullptr) return std::nullopt;
  // A length is never negative, and the path's conditions may have bounded
  // it.
  IntegerBounds bounds{0, RangeOfType(*p).highest};
  if (const auto* known = lengthBounds.Find(measured->name)) {
    bounds.lowest = std::max(bounds.lowest, known->first);
    bounds.highest = std::min(bounds.highest, known->second);
  }
  // Crossed bounds belong to a path without inputs: nothing is decided.
  if (bounds.lowest > bounds.highest) return std::nullopt;
  return IntegerBounds{bounds.lowest + measured->offset, bounds.highest + measured->offset};
}

std::optional<Path::IntegerBounds> Path::BoundsOfInteger(const ast::ExpressionPtr& e) {
  if (e == nullptr) return std::nullopt;
  auto t = ast::ExpressionPrimitiveType(scope, e);
  if (t.err) return std::nullopt;
  const auto* p = integralOfAtMost64Bits(t.value);
  if (p == nullptr) return std::nullopt;
  const __int128 modulus = static_cast<__int128>(1) << p->Size;
  const IntegerBounds whole = RangeOfType(*p);
  // Bounds found for the exact result are kept only where the type holds
  // them all: anything past them wraps.
  auto within = [&](__int128 lowest, __int128 highest) {
    return lowest >= whole.lowest && highest <= whole.highest ? IntegerBounds{lowest, highest} : whole;
  };
  if (auto fixed = ConstantInteger(e)) return IntegerBounds{*fixed, *fixed};
  switch (e->KindId()) {
    case ast::NodeKind::ExpressionUnary:
      return lengthBoundsOf(e).value_or(whole);
    case ast::NodeKind::Variable: {
      if (auto bounds = lengthBoundsOf(e)) return *bounds;
      const IntegerBounds* b = boundedVersions.Find(static_cast<const ast::Variable&>(*e).Name);
      return b != nullptr ? *b : whole;
    }
    case ast::NodeKind::ExpressionCast: {
      const auto& c = static_cast<const ast::ExpressionCast&>(*e);
      auto from = BoundsOfInteger(c.X);
      if (!from) return whole;
      return within(from->lowest, from->highest);
    }
    case ast::NodeKind::ExpressionBinary: {
      const auto& b = static_cast<const ast::ExpressionBinary&>(*e);
      using Op = ast::ExpressionBinaryOperatorKind;
      auto x = BoundsOfInteger(b.X);
      if (!x) return whole;
      switch (b.Operator) {
        case Op::ShiftLeft:
        case Op::ShiftRight:
        case Op::ShiftRightUnsigned: {
          auto count = ConstantInteger(b.Y);
          if (!count || *count <= 0 || *count >= p->Size) return whole;
          const __int128 factor = static_cast<__int128>(1) << static_cast<int>(*count);
          if (b.Operator == Op::ShiftLeft) {
            __int128 lowest = 0;
            __int128 highest = 0;
            if (__builtin_mul_overflow(x->lowest, factor, &lowest) ||
                __builtin_mul_overflow(x->highest, factor, &highest)) {
              return whole;
            }
            return within(lowest, highest);
          }
          // Shifting a value that is never negative right in either way
          // divides it, rounding down; ">>" keeps a negative one negative.
          const bool logical = b.Operator == Op::ShiftRightUnsigned || p->Unsigned;
          if (x->lowest >= 0 || !logical) {
            auto down = [&](__int128 v) { return v >= 0 ? v / factor : -((-v + factor - 1) / factor); };
            return IntegerBounds{down(x->lowest), down(x->highest)};
          }
          // The bits of a negative number shifted in as zeros.
          return IntegerBounds{0, (modulus - 1) / factor};
        }
        default:
          break;
      }
      auto y = BoundsOfInteger(b.Y);
      if (!y) return whole;
      switch (b.Operator) {
        case Op::BitwiseAnd:
          // A mask that is never negative keeps only some of its own bits.
          if (x->lowest >= 0 && y->lowest >= 0) return IntegerBounds{0, std::min(x->highest, y->highest)};
          if (x->lowest >= 0) return IntegerBounds{0, x->highest};
          if (y->lowest >= 0) return IntegerBounds{0, y->highest};
          return whole;
        case Op::BitwiseOr:
        case Op::BitwiseXor: {
          // Two values that are never negative set no bit above the
          // highest either of them may have.
          if (x->lowest < 0 || y->lowest < 0) return whole;
          __int128 all = 0;
          while (all < x->highest || all < y->highest) all = all * 2 + 1;
          return within(0, all);
        }
        case Op::Add:
          return within(x->lowest + y->lowest, x->highest + y->highest);
        case Op::Subtract:
          return within(x->lowest - y->highest, x->highest - y->lowest);
        case Op::Multiply: {
          // Two large unsigned 64-bit operands may not fit 128 bits.
          __int128 corners[4];
          if (__builtin_mul_overflow(x->lowest, y->lowest, &corners[0]) ||
              __builtin_mul_overflow(x->lowest, y->highest, &corners[1]) ||
              __builtin_mul_overflow(x->highest, y->lowest, &corners[2]) ||
              __builtin_mul_overflow(x->highest, y->highest, &corners[3])) {
            return whole;
          }
          return within(*std::min_element(std::begin(corners), std::end(corners)),
                        *std::max_element(std::begin(corners), std::end(corners)));
        }
        default:
          return whole;
      }
    }
    default:
      return whole;
  }
}

std::optional<bool> Path::ConstantCondition(const ast::ExpressionPtr& e) {
  if (e == nullptr) return std::nullopt;
  using Op = ast::ExpressionBinaryOperatorKind;
  switch (e->KindId()) {
    case ast::NodeKind::Literal: {
      const auto& l = static_cast<const ast::Literal&>(*e);
      const auto* p = dynamic_cast<const ast::TypePrimitive*>(l.Type.get());
      if (p == nullptr || p->Kind != ast::TypePrimitiveKind::Bool) return std::nullopt;
      if (l.Value == "true") return true;
      if (l.Value == "false") return false;
      return std::nullopt;
    }
    case ast::NodeKind::Variable:
    case ast::NodeKind::VariableReference:
    case ast::NodeKind::ExpressionSelect: {
      // A boolean version, or a field of a memory object's version, the
      // path fixed (constantBooleans), under its own name or the one it
      // copies.
      if (const std::string* own = versionName(e)) {
        if (const bool* v = constantBooleans.Find(*own)) return *v;
      }
      auto name = KnownValueName(e);
      if (!name) return std::nullopt;
      const bool* v = constantBooleans.Find(*name);
      if (v == nullptr) return std::nullopt;
      return *v;
    }
    case ast::NodeKind::ExpressionUnary: {
      const auto& u = static_cast<const ast::ExpressionUnary&>(*e);
      if (u.Operator != ast::ExpressionUnaryOperatorKind::Not) return std::nullopt;
      auto x = ConstantCondition(u.X);
      if (!x) return std::nullopt;
      return !*x;
    }
    case ast::NodeKind::ExpressionBinary: {
      const auto& b = static_cast<const ast::ExpressionBinary&>(*e);
      if (b.Operator == Op::And || b.Operator == Op::Or) {
        auto x = ConstantCondition(b.X);
        auto y = ConstantCondition(b.Y);
        const bool isAnd = b.Operator == Op::And;
        // One side alone decides when it is the absorbing value.
        if ((x && *x != isAnd) || (y && *y != isAnd)) return !isAnd;
        if (x && y) return isAnd;
        return std::nullopt;
      }
      if (ast::ClassOf(b.Operator) != ast::OperatorClass::Comparison) return std::nullopt;
      // Both sides hold the value in their own type's range, so the
      // comparison of the numbers is that of the types (signed or not).
      auto x = ConstantInteger(b.X);
      auto y = ConstantInteger(b.Y);
      if ((b.Operator == Op::Equal || b.Operator == Op::NotEqual) && (x.has_value() != y.has_value())) {
        // A version against a number the solver showed it cannot take.
        const std::string* name = versionName(x ? b.Y : b.X);
        const auto* excluded = name != nullptr ? excludedValues.Find(*name) : nullptr;
        if (excluded != nullptr && *excluded != nullptr) {
          const __int128 number = x ? *x : *y;
          if (std::find((*excluded)->begin(), (*excluded)->end(), number) != (*excluded)->end()) {
            return b.Operator == Op::NotEqual;
          }
        }
      }
      if (!x || !y) return ComparisonByBounds(b.Operator, b.X, b.Y);
      switch (b.Operator) {
        case Op::Equal:
          return *x == *y;
        case Op::NotEqual:
          return *x != *y;
        case Op::Less:
          return *x < *y;
        case Op::LessOrEqual:
          return *x <= *y;
        case Op::Greater:
          return *x > *y;
        case Op::GreaterOrEqual:
          return *x >= *y;
        default:
          return std::nullopt;
      }
    }
    default:
      return std::nullopt;
  }
}

namespace {

using BinaryOp = ast::ExpressionBinaryOperatorKind;

// The comparison that holds exactly when op does not, for operands that are
// no floating-point numbers; None for other operators.
BinaryOp complementOf(BinaryOp op) {
  switch (op) {
    case BinaryOp::Equal:
      return BinaryOp::NotEqual;
    case BinaryOp::NotEqual:
      return BinaryOp::Equal;
    case BinaryOp::Less:
      return BinaryOp::GreaterOrEqual;
    case BinaryOp::GreaterOrEqual:
      return BinaryOp::Less;
    case BinaryOp::Greater:
      return BinaryOp::LessOrEqual;
    case BinaryOp::LessOrEqual:
      return BinaryOp::Greater;
    default:
      return BinaryOp::None;
  }
}

const ast::ExpressionUnary* asNot(const ast::Node* n) {
  if (n == nullptr || n->KindId() != ast::NodeKind::ExpressionUnary) return nullptr;
  const auto* u = dynamic_cast<const ast::ExpressionUnary*>(n);
  return u != nullptr && u->Operator == ast::ExpressionUnaryOperatorKind::Not ? u : nullptr;
}

bool sameType(const ast::TypePtr& a, const ast::TypePtr& b) {
  return a == b || (a != nullptr && b != nullptr && ast::CompareNodes(a, b) == 0);
}

bool isPlace(const ast::Node* n) {
  const auto kind = n->KindId();
  return kind == ast::NodeKind::Variable || kind == ast::NodeKind::VariableReference ||
         kind == ast::NodeKind::ExpressionSelect;
}

// Whether a and b denote one value on path: the same form over the same
// single-assignment versions, or versions and fields the path knows to hold
// one value (Path::KnownValueName: a copy of a version, a field of one
// object version read through two receivers). Only the forms conditions
// are made of are compared; anything else is the same only as the same
// node.
bool sameNode(const Path& path, const ast::Node* a, const ast::Node* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  if (isPlace(a) && isPlace(b)) {
    // Non-owning pointers to the nodes, for the lookup alone.
    auto asExpression = [](const ast::Node* n) {
      return ast::ExpressionPtr(ast::ExpressionPtr(),
                                const_cast<ast::Expression*>(dynamic_cast<const ast::Expression*>(n)));
    };
    auto x = path.KnownValueName(asExpression(a));
    if (x && !x->empty()) {
      auto y = path.KnownValueName(asExpression(b));
      if (y && *x == *y) return true;
    }
  }
  if (a->KindId() != b->KindId()) return false;
  auto sameNode = [&path](const ast::Node* x, const ast::Node* y) {
    return ::quillmark::symbolicexecution::sameNode(path, x, y);
  };
  switch (a->KindId()) {
    case ast::NodeKind::Variable:
      return dynamic_cast<const ast::Variable&>(*a).Name == dynamic_cast<const ast::Variable&>(*b).Name;
    case ast::NodeKind::VariableReference: {
      const auto& x = dynamic_cast<const ast::VariableReference&>(*a);
      const auto& y = dynamic_cast<const ast::VariableReference&>(*b);
      return x.Reference == y.Reference && x.ScopeLevelIndex == y.ScopeLevelIndex;
    }
    case ast::NodeKind::Identifier:
      return dynamic_cast<const ast::Identifier&>(*a).Name == dynamic_cast<const ast::Identifier&>(*b).Name;
    case ast::NodeKind::Literal: {
      const auto& x = dynamic_cast<const ast::Literal&>(*a);
      const auto& y = dynamic_cast<const ast::Literal&>(*b);
      return x.Value == y.Value && sameType(x.Type, y.Type);
    }
    case ast::NodeKind::ExpressionUnary: {
      const auto& x = dynamic_cast<const ast::ExpressionUnary&>(*a);
      const auto& y = dynamic_cast<const ast::ExpressionUnary&>(*b);
      return x.Operator == y.Operator && sameNode(x.X.get(), y.X.get());
    }
    case ast::NodeKind::ExpressionBinary: {
      const auto& x = dynamic_cast<const ast::ExpressionBinary&>(*a);
      const auto& y = dynamic_cast<const ast::ExpressionBinary&>(*b);
      return x.Operator == y.Operator && sameNode(x.X.get(), y.X.get()) && sameNode(x.Y.get(), y.Y.get());
    }
    case ast::NodeKind::ExpressionSelect: {
      const auto& x = dynamic_cast<const ast::ExpressionSelect&>(*a);
      const auto& y = dynamic_cast<const ast::ExpressionSelect&>(*b);
      return x.Selector == y.Selector && sameNode(x.Element.get(), y.Element.get());
    }
    case ast::NodeKind::ExpressionIndex: {
      const auto& x = dynamic_cast<const ast::ExpressionIndex&>(*a);
      const auto& y = dynamic_cast<const ast::ExpressionIndex&>(*b);
      return sameNode(x.Element.get(), y.Element.get()) && sameNode(x.Index.get(), y.Index.get());
    }
    case ast::NodeKind::ExpressionCast: {
      const auto& x = dynamic_cast<const ast::ExpressionCast&>(*a);
      const auto& y = dynamic_cast<const ast::ExpressionCast&>(*b);
      return x.Inferred == y.Inferred && sameType(x.Type, y.Type) && sameNode(x.X.get(), y.X.get());
    }
    case ast::NodeKind::Call: {
      const auto& x = dynamic_cast<const ast::Call&>(*a);
      const auto& y = dynamic_cast<const ast::Call&>(*b);
      if (!x.TypeArguments.empty() || !y.TypeArguments.empty() || x.Arguments.size() != y.Arguments.size() ||
          !sameNode(x.Function.get(), y.Function.get())) {
        return false;
      }
      for (size_t i = 0; i < x.Arguments.size(); ++i) {
        if (!sameNode(x.Arguments[i].get(), y.Arguments[i].get())) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

std::optional<bool> Path::HeldCondition(const ast::ExpressionPtr& e) {
  if (e == nullptr || constraints.empty()) return std::nullopt;
  // The condition as a positive fact and whether it is negated.
  const ast::Node* fact = e.get();
  bool negated = false;
  while (const auto* u = asNot(fact)) {
    fact = u->X.get();
    negated = !negated;
  }
  if (fact == nullptr) return std::nullopt;
  // The complementary comparison of the fact's operands, where the operands
  // allow one (orderings of floating-point numbers have none: NaN).
  const ast::ExpressionBinary* comparison = nullptr;
  BinaryOp complement = BinaryOp::None;
  if (fact->KindId() == ast::NodeKind::ExpressionBinary) {
    comparison = dynamic_cast<const ast::ExpressionBinary*>(fact);
    complement = complementOf(comparison->Operator);
    if (complement != BinaryOp::None && comparison->Operator != BinaryOp::Equal &&
        comparison->Operator != BinaryOp::NotEqual) {
      auto t = ast::ExpressionPrimitiveType(scope, comparison->X);
      if (t.err || t.value == nullptr || !t.value->IsIntegral()) complement = BinaryOp::None;
    }
  }
  // Whether the held constraint k says the fact is true (1), false (0), or
  // nothing (-1); a conjunction holds each of its sides.
  std::function<int(const ast::Node*, bool)> says = [&](const ast::Node* k, bool kNegated) -> int {
    while (const auto* u = asNot(k)) {
      k = u->X.get();
      kNegated = !kNegated;
    }
    if (k == nullptr) return -1;
    if (sameNode(*this, k, fact)) return kNegated ? 0 : 1;
    if (k->KindId() == ast::NodeKind::ExpressionBinary) {
      const auto& b = dynamic_cast<const ast::ExpressionBinary&>(*k);
      // a && b held, or !(a || b) held: each side holds (negated).
      if ((b.Operator == BinaryOp::And && !kNegated) || (b.Operator == BinaryOp::Or && kNegated)) {
        int x = says(b.X.get(), kNegated);
        return x >= 0 ? x : says(b.Y.get(), kNegated);
      }
      if (complement != BinaryOp::None && b.Operator == complement && sameNode(*this, b.X.get(), comparison->X.get()) &&
          sameNode(*this, b.Y.get(), comparison->Y.get())) {
        return kNegated ? 1 : 0;
      }
    }
    return -1;
  };
  int found = -1;
  const bool any = constraints.AnyNewestFirst([&](const ast::NodePtr& k) {
    if (k == nullptr) return false;
    const auto kind = k->KindId();
    if (kind != ast::NodeKind::ExpressionBinary && kind != ast::NodeKind::ExpressionUnary && kind != fact->KindId()) {
      return false;
    }
    found = says(k.get(), false);
    return found >= 0;
  });
  if (!any) return std::nullopt;
  return negated ? found == 0 : found == 1;
}

std::optional<bool> Path::ComparisonByBounds(ast::ExpressionBinaryOperatorKind op, const ast::ExpressionPtr& x,
                                             const ast::ExpressionPtr& y) {
  using Op = ast::ExpressionBinaryOperatorKind;
  // Only where a length takes part: other bounds come from the operands'
  // form and decided nothing a length did not already.
  auto isLength = [this](const ast::ExpressionPtr& e) { return lengthOffset(e).has_value(); };
  auto mentionsLength = [&](const ast::ExpressionPtr& e) {
    if (isLength(e)) return true;
    auto b = std::dynamic_pointer_cast<ast::ExpressionBinary>(e);
    return b != nullptr && (b->Operator == Op::Add || b->Operator == Op::Subtract) &&
           (isLength(b->X) || isLength(b->Y));
  };
  if (!mentionsLength(x) && !mentionsLength(y)) return std::nullopt;
  auto tx = ast::ExpressionPrimitiveType(scope, x);
  auto ty = ast::ExpressionPrimitiveType(scope, y);
  if (tx.err || ty.err || tx.value == nullptr || ty.value == nullptr || !tx.value->IsIntegral() ||
      !ty.value->IsIntegral() || tx.value->Unsigned != ty.value->Unsigned) {
    return std::nullopt;
  }
  std::optional<IntegerBounds> bx;
  std::optional<IntegerBounds> by;
  // Two offsets from one length differ by the difference of the offsets
  // ("s.length() - 1 < s.length()"), whatever the length.
  auto ox = lengthOffset(x);
  auto oy = ox ? lengthOffset(y) : std::nullopt;
  if (ox && oy && ox->name == oy->name) {
    bx = IntegerBounds{ox->offset, ox->offset};
    by = IntegerBounds{oy->offset, oy->offset};
  } else {
    bx = BoundsOfInteger(x);
    by = BoundsOfInteger(y);
  }
  if (!bx || !by) return std::nullopt;
  // a < b holds when every value of a is below every value of b, fails when
  // none is; the other comparisons are it swapped or negated.
  auto less = [](const IntegerBounds& a, const IntegerBounds& b) -> std::optional<bool> {
    if (a.highest < b.lowest) return true;
    if (a.lowest >= b.highest) return false;
    return std::nullopt;
  };
  auto negated = [](std::optional<bool> v) { return v ? std::optional<bool>(!*v) : std::nullopt; };
  const bool apart = bx->highest < by->lowest || bx->lowest > by->highest;
  switch (op) {
    case Op::Less:
      return less(*bx, *by);
    case Op::Greater:
      return less(*by, *bx);
    case Op::LessOrEqual:
      return negated(less(*by, *bx));
    case Op::GreaterOrEqual:
      return negated(less(*bx, *by));
    case Op::Equal:
      return apart ? std::optional<bool>(false) : std::nullopt;
    case Op::NotEqual:
      return apart ? std::optional<bool>(true) : std::nullopt;
    default:
      return std::nullopt;
  }
}

size_t frameDepth(const PathItem& item) {
  size_t depth = 0;
  for (const PathItem* f = item.Parent.get(); f != nullptr; f = f->Parent.get()) depth++;
  return depth;
}

void Path::pushFlow(deferredFlow flow) { deferredFlows.push_back(std::move(flow)); }

deferredFlow Path::popFlow() {
  if (deferredFlows.empty()) base::Raise("Must not pop from empty flow stack");
  deferredFlow f = std::move(deferredFlows.back());
  deferredFlows.pop_back();
  return f;
}

std::vector<deferredFlow> Path::popFlowsOfFrame(const PathItem& item) {
  std::vector<deferredFlow> own;
  if (deferredFlows.empty()) return own;
  const size_t depth = frameDepth(item);
  std::vector<deferredFlow> rest;
  for (auto& f : deferredFlows) {
    if (f.tryNode == item.Node && f.tryDepth == depth) {
      own.push_back(std::move(f));
    } else {
      rest.push_back(std::move(f));
    }
  }
  deferredFlows = std::move(rest);
  return own;
}

std::optional<Path::LengthOffset> Path::lengthOffset(const ast::ExpressionPtr& e) {
  if (e == nullptr) return std::nullopt;
  switch (e->KindId()) {
    case ast::NodeKind::ExpressionUnary: {
      const auto& u = static_cast<const ast::ExpressionUnary&>(*e);
      if (u.Operator != ast::ExpressionUnaryOperatorKind::Length) return std::nullopt;
      auto measured = KnownValueName(u.X);
      if (!measured) return std::nullopt;
      return LengthOffset{lengthName(*measured), 0};
    }
    case ast::NodeKind::ExpressionCast: {
      // A cast that keeps every value of the form as it is.
      const auto& c = static_cast<const ast::ExpressionCast&>(*e);
      const auto* to = integralOfAtMost64Bits(c.Type);
      auto from = ast::ExpressionPrimitiveType(scope, c.X);
      if (to == nullptr || to->Unsigned || from.err || from.value == nullptr || from.value->Unsigned ||
          to->Size < from.value->Size) {
        return std::nullopt;
      }
      return lengthOffset(c.X);
    }
    case ast::NodeKind::ExpressionBinary: {
      // A length less a number stays within a signed type of 32 bits or
      // more while the number is at most 2^30 down.
      const auto& b = static_cast<const ast::ExpressionBinary&>(*e);
      using Op = ast::ExpressionBinaryOperatorKind;
      if (b.Operator != Op::Add && b.Operator != Op::Subtract) return std::nullopt;
      auto t = ast::ExpressionPrimitiveType(scope, e);
      if (t.err || t.value == nullptr || !t.value->IsIntegral() || t.value->Unsigned || t.value->Size < 32) {
        return std::nullopt;
      }
      auto base = lengthOffset(b.X);
      auto number = ConstantInteger(b.Y);
      if (!base || !number) return std::nullopt;
      const __int128 offset = base->offset + (b.Operator == Op::Add ? *number : -*number);
      constexpr __int128 lowest = -(static_cast<__int128>(1) << 30);
      if (offset > 0 || offset < lowest) return std::nullopt;
      return LengthOffset{base->name, offset};
    }
    case ast::NodeKind::Variable:
    case ast::NodeKind::VariableReference: {
      auto known = KnownValueName(e);
      const LengthOffset* measured = known ? lengthVersions.Find(*known) : nullptr;
      if (measured == nullptr || measured->name.empty()) return std::nullopt;
      return *measured;
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string> Path::measuredName(const ast::ExpressionPtr& e) {
  auto measured = lengthOffset(e);
  if (!measured || measured->offset != 0) return std::nullopt;
  return measured->name;
}

std::string Path::lengthName(const std::string& name) const {
  const std::string* same = sameLengths.Find(name);
  return same != nullptr ? *same : name;
}

std::optional<std::string> Path::madeAsLongAs(const ast::ExpressionPtr& value) {
  // A new array is held by reference, its length converted to the index type.
  ast::ExpressionPtr made = value;
  if (auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(made);
      u != nullptr && u->Operator == ast::ExpressionUnaryOperatorKind::Reference) {
    made = u->X;
  }
  if (auto store = std::dynamic_pointer_cast<ast::ArrayStore>(made)) {
    // An element write keeps an array's length; a map's may grow.
    auto t = ast::ResolveExpressionType(scope, store->Array);
    if (t.err || dynamicArray(scope, t.value) == nullptr) return std::nullopt;
    auto array = KnownValueName(store->Array);
    if (!array) return std::nullopt;
    return lengthName(*array);
  }
  // A map's number is a capacity only.
  auto make = std::dynamic_pointer_cast<ast::Make>(made);
  if (make == nullptr || dynamicArray(scope, make->Type) == nullptr) return std::nullopt;
  ast::ExpressionPtr counted = make->Length;
  while (auto c = std::dynamic_pointer_cast<ast::ExpressionCast>(counted)) counted = c->X;
  auto length = std::dynamic_pointer_cast<ast::ExpressionUnary>(counted);
  if (length == nullptr || length->Operator != ast::ExpressionUnaryOperatorKind::Length) return std::nullopt;
  auto measured = KnownValueName(length->X);
  if (!measured) return std::nullopt;
  return lengthName(*measured);
}

void Path::NoteSearchedCharacters(const ast::NodePtr& condition) {
  // Conditions are small: the walk follows operators, casts and searches.
  std::function<void(const ast::NodePtr&, int)> walk = [&](const ast::NodePtr& node, int depth) {
    if (node == nullptr || depth > 16) return;
    if (auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(node)) {
      walk(u->X, depth + 1);
    } else if (auto b = std::dynamic_pointer_cast<ast::ExpressionBinary>(node)) {
      walk(b->X, depth + 1);
      walk(b->Y, depth + 1);
    } else if (auto c = std::dynamic_pointer_cast<ast::ExpressionCast>(node)) {
      walk(c->X, depth + 1);
    } else if (auto i = std::dynamic_pointer_cast<ast::ExpressionIndexOf>(node)) {
      auto t = ast::ExpressionPrimitiveType(scope, i->Search);
      if (t.err || t.value == nullptr) return;
      std::optional<__int128> code;
      if (t.value->Kind == ast::TypePrimitiveKind::Char) {
        code = ConstantInteger(i->Search);
      } else if (auto contents = ConstantContentsOf(i->Search);
                 contents != nullptr && contents->length == 1 && contents->elements.size() == 1) {
        code = contents->elements.front();
      }
      if (code) searchedCharacters.Set(std::to_string(static_cast<int64_t>(*code)), true);
    }
  };
  walk(condition, 0);
}

void Path::NoteNotNil(const ast::NodePtr& condition) {
  using UOp = ast::ExpressionUnaryOperatorKind;
  auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(condition);
  ast::ExpressionPtr held;
  if (u != nullptr && u->Operator == UOp::Not) {
    auto test = std::dynamic_pointer_cast<ast::ExpressionUnary>(u->X);
    if (test != nullptr && test->Operator == UOp::IsNil) held = test->X;
  } else if (auto b = std::dynamic_pointer_cast<ast::ExpressionBinary>(condition);
             b != nullptr && b->Operator == ast::ExpressionBinaryOperatorKind::NotEqual) {
    if (b->Y != nullptr && b->Y->KindId() == ast::NodeKind::Nil) held = b->X;
    if (b->X != nullptr && b->X->KindId() == ast::NodeKind::Nil) held = b->Y;
  }
  // Only a version by its own name: a field read through an object names
  // no single value.
  if (const std::string* version = versionName(held)) neverNilVersions.Set(*version, true);
}

void Path::NoteLengthBound(const ast::NodePtr& condition) {
  using Op = ast::ExpressionBinaryOperatorKind;
  bool negated = false;
  ast::NodePtr node = condition;
  while (auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(node)) {
    if (u->Operator != ast::ExpressionUnaryOperatorKind::Not) return;
    negated = !negated;
    node = u->X;
  }
  auto binary = std::dynamic_pointer_cast<ast::ExpressionBinary>(node);
  if (binary == nullptr) return;
  const auto& b = *binary;
  auto isLength = [this](const ast::ExpressionPtr& e) { return lengthOffset(e).has_value(); };
  // Each comparison, read with its operands swapped ("c < len(x)" is
  // "len(x) > c"); a negated one is its complement (lengths are integers).
  struct Comparison {
    Op op, swapped;
  };
  static constexpr Comparison comparisons[] = {
      {Op::Less, Op::Greater}, {Op::LessOrEqual, Op::GreaterOrEqual},
      {Op::Greater, Op::Less}, {Op::GreaterOrEqual, Op::LessOrEqual},
      {Op::Equal, Op::Equal},  {Op::NotEqual, Op::NotEqual},
  };
  auto comparison = [](Op op) -> const Comparison* {
    for (const auto& c : comparisons) {
      if (c.op == op) return &c;
    }
    return nullptr;
  };
  const Comparison* read = comparison(b.Operator);
  if (read == nullptr) return;
  // The length on the left.
  ast::ExpressionPtr length = b.X;
  ast::ExpressionPtr other = b.Y;
  Op op = read->op;
  if (!isLength(length)) {
    if (!isLength(other)) return;
    std::swap(length, other);
    op = read->swapped;
  }
  if (negated) op = complementOf(op);
  // The name constantContents keeps the measured value under (that of the
  // value whose length an array made as long as it shares); a length less
  // a number compared with c is the length compared with c plus that number.
  const auto measured = *lengthOffset(length);
  const std::string& name = measured.name;
  if (ConstantInteger(length)) return;
  auto value = ConstantInteger(other);
  if (!value) return;
  *value -= measured.offset;
  // A length is never negative; the upper end starts beyond any length.
  std::pair<__int128, __int128> bounds{0, static_cast<__int128>(1) << 62};
  if (const auto* known = lengthBounds.Find(name)) bounds = *known;
  auto& [low, high] = bounds;
  switch (op) {
    case Op::Less:
      high = std::min(high, *value - 1);
      break;
    case Op::LessOrEqual:
      high = std::min(high, *value);
      break;
    case Op::Greater:
      low = std::max(low, *value + 1);
      break;
    case Op::GreaterOrEqual:
      low = std::max(low, *value);
      break;
    case Op::Equal:
      low = std::max(low, *value);
      high = std::min(high, *value);
      break;
    case Op::NotEqual:
      if (*value == low) low++;
      if (*value == high) high--;
      break;
    default:
      return;
  }
  lengthBounds.Set(name, bounds);
  // Bounds that cross belong to a path without inputs, which its next
  // query ends; nothing is fixed on it.
  if (low != high) return;
  auto contents = std::make_shared<ConstantContents>();
  contents->length = low;
  constantContents.Set(name, contents);
}

}  // namespace quillmark::symbolicexecution
