// Library functions the engine computes itself where the model cannot say
// how: a message digest or keyed digest of bytes the path fixes, the regular languages of
// patterns whose text the path fixes and the groups of their matches,
// whether a text is one of a fixed list of names, and the classification
// and case conversion of characters and texts by the JDK's tables.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bytesutil/digest.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/character_tables.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/regex.h"
#include "symbolicexecution/smtlib.h"
#include "symbolicexecution/smtlib_decode.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {

constexpr const char* digestFunction = "java/lang/Quillmark//digest";
constexpr const char* hmacFunction = "java/lang/Quillmark//hmac";

constexpr const char* regexShapeFunction = "java/lang/Quillmark//regexShape";
constexpr const char* regexInFunction = "java/lang/Quillmark//regexIn";
constexpr const char* textInFunction = "java/lang/Quillmark//textIn";
constexpr const char* regexGroupsFunction = "java/lang/Quillmark//regexGroups";
constexpr const char* characterIsFunction = "java/lang/Quillmark//characterIs";
constexpr const char* characterCaseFunction = "java/lang/Quillmark//characterCase";
constexpr const char* textCaseByCharacterFunction = "java/lang/Quillmark//textCaseByCharacter";
constexpr const char* textCaseFunction = "java/lang/Quillmark//textCase";

// The solver's texts hold the characters up to U+00FF.
constexpr uint16_t textCharacterMaximum = 0xFF;

bool isComputedCall(const ast::Function& callee) {
  const auto name = ast::SplitMangledName(callee.Name);
  return name == digestFunction || name == hmacFunction;
}

std::optional<std::u16string> textOf(const Path::ConstantContents* contents) {
  if (contents == nullptr || contents->length < 0 ||
      static_cast<size_t>(contents->length) != contents->elements.size()) {
    return std::nullopt;
  }
  std::u16string text;
  for (const auto& e : contents->elements) {
    if (!e || *e < 0 || *e > 0xFFFF) return std::nullopt;
    text.push_back(static_cast<char16_t>(*e));
  }
  return text;
}

// A text parameter's value and the text the solver's model of the path
// gives it: the version the value is, the literal of the model's text and its
// contents. None where the path has no model or the text is no plain text.
struct ModelText {
  ast::ExpressionPtr value;
  std::shared_ptr<ast::Variable> version;
  ast::ExpressionPtr literal;
  std::shared_ptr<const Path::ConstantContents> contents;
};

std::optional<ModelText> modelText(quillmarkExecution& ex, Path& path, const ast::VariablePtr& parameter,
                                   const ast::ExpressionPtr& value) {
  auto version = std::dynamic_pointer_cast<ast::Variable>(value);
  if (ex.Solver == nullptr || version == nullptr) return std::nullopt;
  auto type = ast::resolveAllReferences(path.scope, parameter->Type, false);
  if (type.err) return std::nullopt;
  auto query = SATSMTLibv2WithValue(path, version->Name);
  if (query.err) return std::nullopt;
  auto answer = ex.solveSMTLibv2(path, query.value);
  if (answer.err || !answer.value.sat) return std::nullopt;
  auto raw = answer.value.values.find(version->Name);
  if (raw == answer.value.values.end()) return std::nullopt;
  auto literal = parseSMTLibv2Constant(path, version->Name, type.value, raw->second, answer.value.mappings, false);
  if (literal.err) return std::nullopt;
  auto found = path.ConstantContentsOf(literal.value);
  if (found == nullptr) return std::nullopt;
  return ModelText{value, version, literal.value, found};
}

// Records the text's contents under the names its value is known by, so
// that what follows reads it as fixed.
void noteFixedText(Path& path, const ModelText& text) {
  path.constantContents.Set(text.version->Name, text.contents);
  if (auto known = path.KnownValueName(text.value)) path.constantContents.Set(*known, text.contents);
}

// The text a parameter holds where the path fixes every character of it.
// What the path's own record does not know (a text passed on through the
// fields of objects the code made) is asked of the solver: a value, then
// whether any other value is possible. A text found so is recorded under
// the names the parameter's value is known by, so that the next call with
// it asks nothing. Only printable ASCII texts are taken.
std::optional<std::u16string> fixedText(quillmarkExecution& ex, Path& path, const ast::VariablePtr& parameter) {
  auto value = path.Get(parameter->Name);
  if (value.err) return std::nullopt;
  auto contents = path.ConstantContentsOf(value.value);
  if (contents != nullptr) return textOf(contents.get());
  auto found = modelText(ex, path, parameter, value.value);
  if (!found) return std::nullopt;
  path.AddConstraint(ast::NewBinary(ast::ExpressionBinaryOperatorKind::NotEqual, value.value, found->literal));
  auto other = SATSMTLibv2(path);
  path.PopConstraint();
  if (other.err) return std::nullopt;
  auto otherAnswer = ex.solveSMTLibv2(path, other.value);
  if (otherAnswer.err || otherAnswer.value.sat) return std::nullopt;
  noteFixedText(path, *found);
  return textOf(found->contents.get());
}

// The text a parameter holds on this path: the one the path fixes, or else
// one the solver's model of the path gives, to which the path is then held
// (as a digest holds the bytes it hashes). Recorded under the names the
// value is known by, so that what follows reads it as fixed. None where the
// path has no model or its text is no plain text of the solver.
std::optional<std::u16string> textHeldToModel(quillmarkExecution& ex, Path& path, const ast::VariablePtr& parameter) {
  auto value = path.Get(parameter->Name);
  if (value.err) return std::nullopt;
  if (auto contents = path.ConstantContentsOf(value.value)) return textOf(contents.get());
  auto found = modelText(ex, path, parameter, value.value);
  if (!found) return std::nullopt;
  auto text = textOf(found->contents.get());
  if (!text) return std::nullopt;
  ex.addConstraint(path, ast::NewEqual(value.value, found->literal));
  noteFixedText(path, *found);
  return text;
}

// Gives value to the caller as the call's result.
HandlerResult returnValue(Path& path, const PathItemPtr& item, const ast::ExpressionPtr& value) {
  if (auto err = path.Return()) return handlerFailure(err);
  if (item->Parent != nullptr) item->Parent->Results.push_back(value);
  return handlerNext(item->Parent);
}

// What a pattern is, as the model's regex classes branch on it: bit 0 "^"
// at the start, bit 1 "$" at the end, bit 2 a run of one character class,
// and from bit 8 up the fixed length of every match plus one (0: the length
// varies). Patterns outside the handled part, or whose text the path does
// not fix, run the native's own body, which ends the path.
std::optional<HandlerResult> regexShape(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                        const ast::FunctionPtr& callee) {
  if (callee->Parameters.size() != 1 || callee->Returns.size() != 1) {
    return handlerFailure(internalError(errors::ErrCallHasIncorrectAmountOfParameters, callee));
  }
  auto text = fixedText(ex, path, callee->Parameters[0]);
  if (!text) return std::nullopt;
  auto regex = TranslateJavaRegex(*text);
  if (!regex) return std::nullopt;
  int64_t shape = (regex->anchoredAtStart ? 1 : 0) | (regex->anchoredAtEnd ? 2 : 0) | (regex->characterRun ? 4 : 0);
  if (regex->fixedLength && *regex->fixedLength < (int64_t{1} << 20)) shape |= (*regex->fixedLength + 1) << 8;
  return returnValue(path, item, ast::NewLiteral(std::to_string(shape), ast::TypeInteger32));
}

// Whether a text lies in a pattern's language: mode 0 the whole text is a
// match of the pattern's body, mode 1 a match is found in it (see
// JavaRegexFindLanguage).
std::optional<HandlerResult> regexIn(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                     const ast::FunctionPtr& callee) {
  if (callee->Parameters.size() != 3 || callee->Returns.size() != 1) {
    return handlerFailure(internalError(errors::ErrCallHasIncorrectAmountOfParameters, callee));
  }
  auto pattern = fixedText(ex, path, callee->Parameters[1]);
  if (!pattern) return std::nullopt;
  auto regex = TranslateJavaRegex(*pattern);
  if (!regex) return std::nullopt;
  auto modeValue = path.Get(callee->Parameters[2]->Name);
  if (modeValue.err) return handlerFailure(modeValue.err);
  auto mode = path.ConstantInteger(modeValue.value);
  if (!mode || (*mode != 0 && *mode != 1)) return std::nullopt;
  auto text = path.Get(callee->Parameters[0]->Name);
  if (text.err) return handlerFailure(text.err);
  const std::string language = *mode == 0 ? regex->body : JavaRegexFindLanguage(*regex);
  return returnValue(path, item,
                     ast::NewBinary(ast::ExpressionBinaryOperatorKind::InRegularLanguage, text.value,
                                    ast::NewLiteral(language, ast::TypeString32WithUCS2)));
}

// Whether a text is one of the names a fixed list holds, '|' between them:
// one equality with each, in one condition. A search of the list for the
// text (indexOf of "|" + text + "|") said the same at a far greater cost to
// the solver. A list the path does not fix runs the native's own body,
// which ends the path.
std::optional<HandlerResult> textIn(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                    const ast::FunctionPtr& callee) {
  if (callee->Parameters.size() != 2 || callee->Returns.size() != 1) {
    return handlerFailure(internalError(errors::ErrCallHasIncorrectAmountOfParameters, callee));
  }
  auto names = fixedText(ex, path, callee->Parameters[1]);
  if (!names) return std::nullopt;
  auto text = path.Get(callee->Parameters[0]->Name);
  if (text.err) return handlerFailure(text.err);
  ast::ExpressionPtr any;
  size_t start = 0;
  while (start <= names->size()) {
    size_t end = names->find(u'|', start);
    if (end == std::u16string::npos) end = names->size();
    std::string name;
    for (size_t i = start; i < end; ++i) {
      const char16_t c = (*names)[i];
      if (c < 0x20 || c > 0x7E) return std::nullopt;
      name.push_back(static_cast<char>(c));
    }
    ast::ExpressionPtr equal = ast::NewEqual(text.value, ast::NewLiteral(name, ast::TypeString32WithUCS2));
    any = any == nullptr ? equal : ast::NewBinary(ast::ExpressionBinaryOperatorKind::Or, any, equal);
    start = end + 1;
  }
  return returnValue(path, item, any);
}

// The bounds of the groups of a successful matches() (mode 0) or find()
// (mode 1) as an int[] (see JavaRegexGroupBounds). Where a group ends and
// begins is no language the solver holds: the text is held to the one the
// path's model gives, and the bounds are those the JDK's search finds in
// it. Anything else runs the native's own body, which ends the path.
std::optional<HandlerResult> regexGroups(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                         const ast::FunctionPtr& callee) {
  if (callee->Parameters.size() != 3 || callee->Returns.size() != 1) {
    return handlerFailure(internalError(errors::ErrCallHasIncorrectAmountOfParameters, callee));
  }
  auto pattern = fixedText(ex, path, callee->Parameters[1]);
  if (!pattern) return std::nullopt;
  auto modeValue = path.Get(callee->Parameters[2]->Name);
  if (modeValue.err) return handlerFailure(modeValue.err);
  auto mode = path.ConstantInteger(modeValue.value);
  if (!mode || (*mode != 0 && *mode != 1)) return std::nullopt;
  auto text = textHeldToModel(ex, path, callee->Parameters[0]);
  if (!text) return std::nullopt;
  auto bounds = JavaRegexGroupBounds(*pattern, *text, *mode == 1);
  if (!bounds) return std::nullopt;
  auto arrayType = ast::resolveAllReferences(path.scope, callee->Returns[0]->Type, false);
  if (arrayType.err) return handlerFailure(arrayType.err);
  auto array = std::dynamic_pointer_cast<ast::TypeArray>(arrayType.value);
  if (array == nullptr) return handlerFailure(internalError(errors::ErrUnsupportedType, callee));
  auto elementType = ast::resolveAllReferences(path.scope, array->Type, false);
  if (elementType.err) return handlerFailure(elementType.err);
  auto intPrimitive = std::dynamic_pointer_cast<ast::TypePrimitive>(elementType.value);
  if (intPrimitive == nullptr) return handlerFailure(internalError(errors::ErrUnsupportedType, callee));
  auto result = std::make_shared<ast::LiteralComposite>();
  result->Type = callee->Returns[0]->Type;
  for (auto b : *bounds) result->Values.push_back(ast::NewLiteral(std::to_string(b), intPrimitive));
  if (auto err = path.Return()) return handlerFailure(err);
  auto made = path.MemoryCreate(callee->Returns[0]->Type, result);
  if (item->Parent != nullptr) item->Parent->Results.push_back(made);
  return handlerNext(item->Parent);
}

// The bytes an array holds where the path fixes every one of them.
std::optional<std::vector<uint8_t>> fixedBytes(Path& path, const ast::ExpressionPtr& array) {
  auto contents = path.ConstantContentsOf(array);
  if (contents == nullptr || contents->length < 0 ||
      static_cast<size_t>(contents->length) != contents->elements.size()) {
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  for (const auto& e : contents->elements) {
    if (!e) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(static_cast<int64_t>(*e)));
  }
  return bytes;
}

ast::ExpressionPtr characterLiteral(int64_t value) {
  return ast::NewLiteral(std::to_string(value), ast::TypeCharacterUnsigned16);
}

// The parameter's value, taken once: an expression that is no variable or
// literal becomes a temporary, so that the many comparisons of a table name
// it and do not repeat it.
std::optional<ast::ExpressionPtr> argumentOnce(Path& path, const ast::VariablePtr& parameter) {
  auto value = path.Get(parameter->Name);
  if (value.err) return std::nullopt;
  switch (value.value->KindId()) {
    case ast::NodeKind::Variable:
    case ast::NodeKind::Literal:
      return value.value;
    default:
      break;
  }
  auto t = path.AddTemporary("character", value.value);
  if (t.err) return std::nullopt;
  return ast::ExpressionPtr(t.value);
}

// A flag the model passes as the number 1 or 0.
std::optional<bool> fixedFlag(Path& path, const ast::VariablePtr& parameter) {
  auto value = path.Get(parameter->Name);
  if (value.err) return std::nullopt;
  auto number = path.ConstantInteger(value.value);
  if (!number || (*number != 0 && *number != 1)) return std::nullopt;
  return *number == 1;
}

ast::ExpressionPtr within(const ast::ExpressionPtr& x, const CharacterRange& r) {
  using Op = ast::ExpressionBinaryOperatorKind;
  if (r.low == r.high) return ast::NewEqual(x, characterLiteral(r.low));
  return ast::NewBinary(Op::BitwiseAnd, ast::NewBinary(Op::LessOrEqual, characterLiteral(r.low), x),
                        ast::NewBinary(Op::LessOrEqual, x, characterLiteral(r.high)));
}

// A search over the sorted, disjoint ranges low..high (indexes): the
// value of the range that holds x, or of none.
template <class Range, class Leaf>
ast::ExpressionPtr searchRanges(const ast::ExpressionPtr& x, std::span<const Range> ranges, size_t low, size_t high,
                                const Leaf& leaf) {
  if (low == high) return leaf(ranges[low]);
  const size_t middle = low + (high - low) / 2;
  auto c = std::make_shared<ast::ExpressionConditional>();
  c->Condition = ast::NewBinary(ast::ExpressionBinaryOperatorKind::LessOrEqual, x,
                                characterLiteral(ranges[middle].high));
  c->Then = searchRanges(x, ranges, low, middle, leaf);
  c->Else = searchRanges(x, ranges, middle + 1, high, leaf);
  return c;
}

// The search over the ranges up to U+00FF for a char up to U+00FF, over all
// ranges otherwise: a char read from a text (whose high byte the query
// fixes at zero) leaves the solver only the first, small search.
template <class Range, class Leaf>
ast::ExpressionPtr latin1First(const ast::ExpressionPtr& x, std::span<const Range> ranges, const Leaf& leaf,
                               const ast::ExpressionPtr& none) {
  size_t latin1 = 0;
  while (latin1 < ranges.size() && ranges[latin1].low <= textCharacterMaximum) latin1++;
  auto all = searchRanges(x, ranges, 0, ranges.size() - 1, leaf);
  if (latin1 == ranges.size()) return all;
  auto c = std::make_shared<ast::ExpressionConditional>();
  c->Condition = ast::NewBinary(ast::ExpressionBinaryOperatorKind::LessOrEqual, x,
                                characterLiteral(textCharacterMaximum));
  c->Then = latin1 == 0 ? none : searchRanges(x, ranges, 0, latin1 - 1, leaf);
  c->Else = all;
  return c;
}

// Whether the char has a classification, as one term of the table's ranges
// (no fork per range); a char the path fixes is answered here.
std::optional<HandlerResult> characterIs(Path& path, const PathItemPtr& item, const ast::FunctionPtr& callee) {
  if (callee->Parameters.size() != 2 || callee->Returns.size() != 1) {
    return handlerFailure(internalError(errors::ErrCallHasIncorrectAmountOfParameters, callee));
  }
  auto propertyValue = path.Get(callee->Parameters[1]->Name);
  if (propertyValue.err) return handlerFailure(propertyValue.err);
  auto number = path.ConstantInteger(propertyValue.value);
  if (!number) return std::nullopt;
  auto property = CharacterPropertyOf(static_cast<int64_t>(*number));
  if (!property) return std::nullopt;
  auto c = argumentOnce(path, callee->Parameters[0]);
  if (!c) return std::nullopt;
  if (auto fixed = path.ConstantInteger(*c)) {
    const bool has = CharacterHas(*property, static_cast<uint16_t>(*fixed));
    return returnValue(path, item, ast::InSlot(has ? ast::defaultConstantTrue : ast::defaultConstantFalse));
  }
  auto ranges = CharacterPropertyRanges(*property);
  if (ranges.empty()) return returnValue(path, item, ast::InSlot(ast::defaultConstantFalse));
  const auto& x = *c;
  auto leaf = [&](const CharacterRange& r) { return within(x, r); };
  return returnValue(path, item, latin1First(x, ranges, leaf, ast::InSlot(ast::defaultConstantFalse)));
}

// Character.toUpperCase(char) or toLowerCase(char) as one term of the
// table's ranges.
std::optional<HandlerResult> characterCase(Path& path, const PathItemPtr& item, const ast::FunctionPtr& callee) {
  if (callee->Parameters.size() != 2 || callee->Returns.size() != 1) {
    return handlerFailure(internalError(errors::ErrCallHasIncorrectAmountOfParameters, callee));
  }
  auto upper = fixedFlag(path, callee->Parameters[1]);
  if (!upper) return std::nullopt;
  auto c = argumentOnce(path, callee->Parameters[0]);
  if (!c) return std::nullopt;
  if (auto fixed = path.ConstantInteger(*c)) {
    return returnValue(path, item, characterLiteral(CharacterCase(*upper, static_cast<uint16_t>(*fixed))));
  }
  using Op = ast::ExpressionBinaryOperatorKind;
  const auto& x = *c;
  auto leaf = [&](const CaseRange& r) -> ast::ExpressionPtr {
    ast::ExpressionPtr condition = within(x, CharacterRange{r.low, r.high});
    if (r.step == 2) {
      condition = ast::NewBinary(
          Op::BitwiseAnd, condition,
          ast::NewEqual(ast::NewBinary(Op::BitwiseAnd, x, characterLiteral(1)), characterLiteral(r.low & 1)));
    }
    auto choice = std::make_shared<ast::ExpressionConditional>();
    choice->Condition = condition;
    choice->Then = ast::NewBinary(Op::Add, x, characterLiteral((r.delta + 0x10000) & 0xFFFF));
    choice->Else = x;
    return choice;
  };
  auto ranges = CharacterCaseRanges(*upper);
  if (ranges.empty()) return returnValue(path, item, x);
  return returnValue(path, item, latin1First(x, ranges, leaf, x));
}

// Whether a text's conversion maps c as c's own char conversion does, to a
// character the solver's texts hold.
bool convertsAsItsChar(bool upper, uint16_t c) {
  return TextCaseIsPerCharacter(upper, c) && CharacterCase(upper, c) <= textCharacterMaximum;
}

// The characters of the solver's alphabet that a text's conversion does not
// map as their own char conversion, or maps outside the alphabet.
std::vector<uint16_t> textCaseRefused(bool upper) {
  std::vector<uint16_t> out;
  for (uint16_t c = 0; c <= textCharacterMaximum; c++) {
    if (!convertsAsItsChar(upper, c)) out.push_back(c);
  }
  return out;
}

// The arguments of the text conversions: whether to upper-case (a flag the
// model fixes) and the text. Without them, answer is the call's result: a
// failure, or none where the native's own body runs.
struct TextCaseArguments {
  std::optional<std::optional<HandlerResult>> answer;
  bool upper = false;
  ast::ExpressionPtr text;
};

TextCaseArguments textCaseArguments(Path& path, const ast::FunctionPtr& callee) {
  TextCaseArguments out;
  if (callee->Parameters.size() != 2 || callee->Returns.size() != 1) {
    out.answer = handlerFailure(internalError(errors::ErrCallHasIncorrectAmountOfParameters, callee));
    return out;
  }
  auto upper = fixedFlag(path, callee->Parameters[1]);
  if (!upper) {
    out.answer = std::optional<HandlerResult>{};
    return out;
  }
  auto text = path.Get(callee->Parameters[0]->Name);
  if (text.err) {
    out.answer = handlerFailure(text.err);
    return out;
  }
  out.upper = *upper;
  out.text = text.value;
  return out;
}

// Whether every character of the text converts as its own char does (and
// stays a character the solver's texts hold): one term, the text holds none
// of the characters that do not.
std::optional<HandlerResult> textCaseByCharacter(Path& path, const PathItemPtr& item, const ast::FunctionPtr& callee) {
  auto arguments = textCaseArguments(path, callee);
  if (arguments.answer) return *arguments.answer;
  if (auto contents = textOf(path.ConstantContentsOf(arguments.text).get())) {
    bool all = true;
    for (char16_t c : *contents) all = all && convertsAsItsChar(arguments.upper, c);
    return returnValue(path, item, ast::InSlot(all ? ast::defaultConstantTrue : ast::defaultConstantFalse));
  }
  using Op = ast::ExpressionBinaryOperatorKind;
  ast::ExpressionPtr none;
  for (uint16_t c : textCaseRefused(arguments.upper)) {
    auto found = std::make_shared<ast::ExpressionIndexOf>();
    found->Element = arguments.text;
    found->Search = characterLiteral(c);
    found->Offset = ast::NewLiteral("0", ast::TypeInteger32);
    auto position = std::make_shared<ast::ExpressionCast>();
    position->X = found;
    position->Type = ast::TypeInteger32;
    ast::ExpressionPtr absent = ast::NewBinary(Op::Less, position, ast::NewLiteral("0", ast::TypeInteger32));
    none = none == nullptr ? absent : ast::NewBinary(Op::BitwiseAnd, none, absent);
  }
  if (none == nullptr) return returnValue(path, item, ast::InSlot(ast::defaultConstantTrue));
  return returnValue(path, item, none);
}

// UTF-8 of code units up to U+00FF, as the model's text literals hold them.
std::string latin1Text(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// The text converted character by character; the model asked
// textCaseByCharacter first. A text the path fixes is converted here.
std::optional<HandlerResult> textCase(Path& path, const PathItemPtr& item, const ast::FunctionPtr& callee) {
  auto arguments = textCaseArguments(path, callee);
  if (arguments.answer) return *arguments.answer;
  if (auto contents = textOf(path.ConstantContentsOf(arguments.text).get())) {
    std::u16string converted;
    for (char16_t c : *contents) {
      if (!convertsAsItsChar(arguments.upper, c)) return std::nullopt;
      converted.push_back(static_cast<char16_t>(CharacterCase(arguments.upper, c)));
    }
    return returnValue(path, item, ast::NewLiteral(latin1Text(converted), ast::TypeString32WithUCS2));
  }
  using UOp = ast::ExpressionUnaryOperatorKind;
  path.convertsTextCase = true;
  return returnValue(path, item, ast::NewUnary(arguments.upper ? UOp::ToUpperCase : UOp::ToLowerCase, arguments.text));
}

}  // namespace

// The digest (or keyed digest) is no formula the solver could reason about,
// and no branch of the code that asks for one depends on its bits. The
// path's model fixes the algorithm and the bytes (the key's too): the path
// is constrained to exactly those values (so the test's inputs give them),
// the digest is computed here, and the call gives it back as a new array.
// The path ends where no values exist.
std::optional<HandlerResult> computeCall(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                         const ast::FunctionPtr& callee) {
  const auto name = ast::SplitMangledName(callee->Name);
  if (name == regexShapeFunction) return regexShape(ex, path, item, callee);
  if (name == regexInFunction) return regexIn(ex, path, item, callee);
  if (name == textInFunction) return textIn(ex, path, item, callee);
  if (name == regexGroupsFunction) return regexGroups(ex, path, item, callee);
  if (name == characterIsFunction) return characterIs(path, item, callee);
  if (name == characterCaseFunction) return characterCase(path, item, callee);
  if (name == textCaseByCharacterFunction) return textCaseByCharacter(path, item, callee);
  if (name == textCaseFunction) return textCase(path, item, callee);
  if (!isComputedCall(*callee) || ex.Solver == nullptr) return std::nullopt;
  // digest(algorithm, data) and hmac(algorithm, key, data): an algorithm
  // number, then the byte arrays the result is computed from.
  const bool keyed = name == hmacFunction;
  if (callee->Parameters.size() != (keyed ? 3U : 2U) || callee->Returns.size() != 1) {
    return handlerFailure(internalError(errors::ErrCallHasIncorrectAmountOfParameters, callee));
  }
  const auto& algorithmParameter = callee->Parameters[0];
  auto algorithmType = ast::resolveAllReferences(path.scope, algorithmParameter->Type, false);
  if (algorithmType.err) return handlerFailure(algorithmType.err);
  auto algorithmPrimitive = std::dynamic_pointer_cast<ast::TypePrimitive>(algorithmType.value);
  if (algorithmPrimitive == nullptr) return handlerFailure(internalError(errors::ErrUnsupportedType, callee));
  auto algorithm = path.Get(algorithmParameter->Name);
  if (algorithm.err) return handlerFailure(algorithm.err);
  auto algorithmFormula = path.FormulaVariableName(algorithmParameter->Name);
  if (algorithmFormula.err) return handlerFailure(algorithmFormula.err);

  // One byte array parameter: its type, value, formula name and the bytes
  // the path already fixes.
  struct Bytes {
    ast::TypePtr type;
    std::shared_ptr<ast::TypeArray> array;
    ast::ExpressionPtr value;
    std::string formula;
    std::optional<std::vector<uint8_t>> known;
  };
  std::vector<Bytes> arrays;
  std::shared_ptr<ast::TypePrimitive> bytePrimitive;
  for (size_t p = 1; p < callee->Parameters.size(); p++) {
    const auto& parameter = callee->Parameters[p];
    auto type = ast::resolveAllReferences(path.scope, parameter->Type, false);
    if (type.err) return handlerFailure(type.err);
    auto array = std::dynamic_pointer_cast<ast::TypeArray>(type.value);
    if (array == nullptr || array->IsStatic()) return handlerFailure(internalError(errors::ErrUnsupportedType, callee));
    auto elementType = ast::resolveAllReferences(path.scope, array->Type, false);
    if (elementType.err) return handlerFailure(elementType.err);
    bytePrimitive = std::dynamic_pointer_cast<ast::TypePrimitive>(elementType.value);
    if (bytePrimitive == nullptr) return handlerFailure(internalError(errors::ErrUnsupportedType, callee));
    auto value = path.Get(parameter->Name);
    if (value.err) return handlerFailure(value.err);
    auto formula = path.FormulaVariableName(parameter->Name);
    if (formula.err) return handlerFailure(formula.err);
    auto known = fixedBytes(path, value.value);
    arrays.push_back(Bytes{type.value, array, value.value, formula.value, std::move(known)});
  }
  auto compute = [&](int64_t number, const std::vector<std::vector<uint8_t>>& inputs) {
    return keyed ? bytesutil::Hmac(static_cast<int>(number), inputs[0], inputs[1])
                 : bytesutil::Digest(static_cast<int>(number), inputs[0]);
  };

  // Gives the digest back as a new array, as an array creation makes one: it
  // outlives the caller's frame.
  auto giveDigest = [&](const std::vector<uint8_t>& digest) -> HandlerResult {
    auto result = std::make_shared<ast::LiteralComposite>();
    result->Type = callee->Returns[0]->Type;
    for (auto b : digest) {
      result->Values.push_back(ast::NewLiteral(std::to_string(static_cast<int8_t>(b)), bytePrimitive));
    }
    if (auto err = path.Return()) return handlerFailure(err);
    auto made = path.MemoryCreate(callee->Returns[0]->Type, result);
    if (item->Parent != nullptr) item->Parent->Results.push_back(made);
    return handlerNext(item->Parent);
  };

  // Bytes and an algorithm the path already fixes (a digest of an earlier
  // digest's result, of literal bytes) need no solver and add nothing to
  // the path.
  auto knownAlgorithm = path.ConstantInteger(algorithm.value);
  bool allKnown = knownAlgorithm.has_value();
  for (const auto& a : arrays) allKnown = allKnown && a.known.has_value();
  if (allKnown) {
    std::vector<std::vector<uint8_t>> inputs;
    for (const auto& a : arrays) inputs.push_back(*a.known);
    auto digest = compute(*knownAlgorithm, inputs);
    if (!digest) return std::nullopt;
    return giveDigest(*digest);
  }

  // The values, asked as the arguments of a query of their own.
  const size_t arguments = path.parameters.Arguments.size();
  std::vector<std::pair<std::string, ast::TypePtr>> asked = {{algorithmFormula.value, algorithmType.value}};
  for (const auto& a : arrays) asked.emplace_back(a.formula, a.type);
  for (const auto& [name, type] : asked) {
    auto v = std::make_shared<ast::Variable>();
    v->Name = name;
    v->Type = type;
    path.parameters.AddArgument(v);
  }
  auto query = SMTLibv2(path);
  path.parameters.Arguments.resize(arguments);
  if (query.err) return handlerFailure(query.err);
  auto answer = ex.solveSMTLibv2(path, query.value);
  if (answer.err) return handlerFailure(answer.err);
  if (!answer.value.sat) return handlerExit();

  auto decode = [&](const std::string& name, const ast::TypePtr& type) -> base::Result<ast::ExpressionPtr> {
    auto raw = answer.value.values.find(name);
    if (raw == answer.value.values.end()) return base::ErrorPtr(errors::NewInternalError(errors::ErrMissingValue));
    return parseSMTLibv2Constant(path, name, type, raw->second, answer.value.mappings, false);
  };
  auto algorithmValue = decode(algorithmFormula.value, algorithmType.value);
  // Values the test could not hold (an array longer than the engine keeps)
  // leave the call to its own body, which ends the path.
  if (algorithmValue.err) return std::nullopt;
  auto algorithmNumber = path.ConstantInteger(algorithmValue.value);
  if (!algorithmNumber) return std::nullopt;
  std::vector<std::vector<uint8_t>> inputs;
  std::vector<std::shared_ptr<ast::LiteralComposite>> decoded;
  for (const auto& a : arrays) {
    auto value = decode(a.formula, a.type);
    if (value.err) return std::nullopt;
    auto bytes = std::dynamic_pointer_cast<ast::LiteralComposite>(value.value);
    if (bytes == nullptr) return std::nullopt;
    std::vector<uint8_t> input;
    for (const auto& element : bytes->Values) {
      auto b = path.ConstantInteger(element);
      if (!b) return std::nullopt;
      input.push_back(static_cast<uint8_t>(*b));
    }
    inputs.push_back(std::move(input));
    decoded.push_back(bytes);
  }
  auto digest = compute(*algorithmNumber, inputs);
  if (!digest) return std::nullopt;

  // The path holds exactly these values from here on.
  if (!knownAlgorithm) ex.addConstraint(path, ast::NewEqual(algorithm.value, algorithmValue.value));
  for (size_t k = 0; k < arrays.size(); k++) {
    const auto& a = arrays[k];
    if (a.known) continue;
    ex.addConstraint(path, ast::NewEqual(ast::NewUnary(ast::ExpressionUnaryOperatorKind::Length, a.value),
                                         ast::NewLiteral(std::to_string(inputs[k].size()), a.array->IndexType)));
    for (size_t i = 0; i < decoded[k]->Values.size(); i++) {
      auto element = std::make_shared<ast::ExpressionIndex>();
      element->Element = a.value;
      element->Index = ast::NewLiteral(std::to_string(i), a.array->IndexType);
      ex.addConstraint(path, ast::NewEqual(element, decoded[k]->Values[i]));
    }
  }
  return giveDigest(*digest);
}

}  // namespace quillmark::symbolicexecution
