// The tables behind enums.h.
#include "model/ast/enums.h"

#include <array>
#include <string>

#include "base/pretty.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

// Expands the operator and primitive-kind lists into constant arrays whose index is the enumerator
// value, and answers the lookups from them. Going from enumerator to text, class or flag is an
// index through RowOf; going from text to enumerator is a scan through Parse. The field functions
// at the end pick the table by the field's type, so that readers and writers of nodes need not
// know the enum types.
struct OperatorRow {
  std::string_view text;
  OperatorClass cls;
  bool overflow;
};

// Pasting the arity column onto the macro name filters the list: an entry of arity 2 becomes a row
// with its comma, one of arity 1 becomes nothing. The enums are generated with the same filter,
// which keeps row i in step with enumerator i.
#define QM_OPERATOR_OF_ARITY_2(text, cls, overflow) OperatorRow{text, OperatorClass::cls, overflow},
#define QM_OPERATOR_OF_ARITY_1(text, cls, overflow)
#define QM_OPERATOR(name, text, arity, cls, overflow) QM_OPERATOR_OF_ARITY_##arity(text, cls, overflow)
// The hand-written first row stands for None and shifts the generated rows to start at 1, as the
// enumerators do.
constexpr std::array kBinaryRows = {
    OperatorRow{"", OperatorClass::None, false},
#include "model/ast/operators.def"
};
#undef QM_OPERATOR_OF_ARITY_2
#undef QM_OPERATOR_OF_ARITY_1
// QM_OPERATOR is still defined and looks up these helpers when it is expanded, so swapping them is
// enough to select the unary entries.
#define QM_OPERATOR_OF_ARITY_2(text, cls, overflow)
#define QM_OPERATOR_OF_ARITY_1(text, cls, overflow) OperatorRow{text, OperatorClass::cls, overflow},
constexpr std::array kUnaryRows = {
    OperatorRow{"", OperatorClass::None, false},
#include "model/ast/operators.def"
};
#undef QM_OPERATOR_OF_ARITY_2
#undef QM_OPERATOR_OF_ARITY_1
#undef QM_OPERATOR

struct KindRow {
  std::string_view text;
  bool integral;
  bool numeric;
};
#define QM_PRIMITIVE_KIND(name, text, integral, numeric) KindRow{text, integral, numeric},
constexpr std::array kKindRows = {
    KindRow{"", false, false},
#include "model/ast/primitive_kinds.def"
};
#undef QM_PRIMITIVE_KIND

// The sizes include the None row, so they mean 36 binary operators, 19 unary ones and 5 primitive
// kinds. Adding or removing an entry stops the build until the number here is changed too.
static_assert(kBinaryRows.size() == 37 && kUnaryRows.size() == 20 && kKindRows.size() == 6);

template <class Rows>
const auto& RowOf(const Rows& rows, size_t i) {
  // Enumerators come from the same tables as the rows; a value outside them
  // can only be memory that was never a valid enum.
  return i < rows.size() ? rows[i] : rows[0];
}

// The enumerator whose row holds text; row 0 (None) never matches.
template <class E, class Rows>
std::optional<E> Parse(const Rows& rows, std::string_view text) {
  // The index doubles as the enumerator value: a match at i = 3 gives the third enumerator after
  // None. Should two rows share a text, the lower one wins.
  for (size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].text == text) return static_cast<E>(i);
  }
  return std::nullopt;
}

template <class E>
ErrorPtr Set(const Field& f, std::optional<E> v, const ErrorPtr& unknown, std::string_view text) {
  // Returning before the assignment is what keeps the old value on a failed parse.
  if (!v) return NewInternal(unknown, base::MakeData(std::string(text)));
  f.As<E>() = *v;
  return nullptr;
}

}  // namespace

// The views refer to constant table texts with static storage, so callers may keep them.
std::string_view Text(ExpressionBinaryOperatorKind op) { return RowOf(kBinaryRows, static_cast<size_t>(op)).text; }
std::string_view Text(ExpressionUnaryOperatorKind op) { return RowOf(kUnaryRows, static_cast<size_t>(op)).text; }
std::string_view Text(TypePrimitiveKind kind) { return RowOf(kKindRows, static_cast<size_t>(kind)).text; }

// The two operator tables are searched apart because some texts are in both: "-" is a binary and a
// unary operator, and the caller's choice of function decides which one is meant.
std::optional<ExpressionBinaryOperatorKind> ParseBinaryOperator(std::string_view text) {
  return Parse<ExpressionBinaryOperatorKind>(kBinaryRows, text);
}
std::optional<ExpressionUnaryOperatorKind> ParseUnaryOperator(std::string_view text) {
  return Parse<ExpressionUnaryOperatorKind>(kUnaryRows, text);
}
std::optional<TypePrimitiveKind> ParsePrimitiveKind(std::string_view text) {
  return Parse<TypePrimitiveKind>(kKindRows, text);
}

OperatorClass ClassOf(ExpressionBinaryOperatorKind op) { return RowOf(kBinaryRows, static_cast<size_t>(op)).cls; }
OperatorClass ClassOf(ExpressionUnaryOperatorKind op) { return RowOf(kUnaryRows, static_cast<size_t>(op)).cls; }
bool CanOverflow(ExpressionBinaryOperatorKind op) { return RowOf(kBinaryRows, static_cast<size_t>(op)).overflow; }
bool CanOverflow(ExpressionUnaryOperatorKind op) { return RowOf(kUnaryRows, static_cast<size_t>(op)).overflow; }
bool IsIntegralKind(TypePrimitiveKind kind) { return RowOf(kKindRows, static_cast<size_t>(kind)).integral; }
bool IsNumericKind(TypePrimitiveKind kind) { return RowOf(kKindRows, static_cast<size_t>(kind)).numeric; }

std::string_view EnumFieldText(const Field& f) {
  switch (f.type) {
    case FieldType::BinaryOperator: return Text(f.As<ExpressionBinaryOperatorKind>());
    case FieldType::UnaryOperator: return Text(f.As<ExpressionUnaryOperatorKind>());
    case FieldType::PrimitiveKind: return Text(f.As<TypePrimitiveKind>());
    // Any other field type gives the same empty text as None, so a caller that must tell them
    // apart has to look at f.type first.
    default: return {};
  }
}

ErrorPtr SetEnumFieldFromText(const Field& f, std::string_view text) {
  switch (f.type) {
    case FieldType::BinaryOperator: return Set(f, ParseBinaryOperator(text), errors::ErrUnknownOperator, text);
    case FieldType::UnaryOperator: return Set(f, ParseUnaryOperator(text), errors::ErrUnknownOperator, text);
    case FieldType::PrimitiveKind: return Set(f, ParsePrimitiveKind(text), errors::ErrUnknownKind, text);
    // A field that holds no enum is an error here, unlike in EnumFieldText, and nothing is written
    // to it.
    default: return NewInternal(errors::ErrMalformedData, base::MakeData(std::string(text)));
  }
}

// Both parts must match: a field called Kind in another node kind is not restricted.
bool TextFieldHasVocabulary(NodeKind kind, std::string_view field) {
  return kind == NodeKind::StatementBranch && field == "Kind";
}

ErrorPtr CheckTextFieldVocabulary(NodeKind kind, std::string_view field, std::string_view text) {
  if (!TextFieldHasVocabulary(kind, field)) return nullptr;
  // The match is exact, so "Break" and the empty text are refused for a branch.
  if (text == "break" || text == "continue" || text == "fallthrough") return nullptr;
  return NewInternal(errors::ErrUnknownKind, base::MakeData(std::string(text)));
}

}  // namespace quillmark::model::ast
