// The operator and primitive-kind vocabularies as enums, generated from the
// tables operators.def and primitive_kinds.def. Code compares enumerators;
// everything users and stored files see (prints, JSON, the binary form, error
// data) is the text of the table, and orders compare those texts, so that
// neither depends on the enumerator order.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/ast/node.h"

namespace quillmark::model::ast {

// What an operator does, as far as the type rules, folding and the control
// flow graph care.
enum class OperatorClass : uint8_t {
  None,
  Assignment,         // "="
  Arithmetic,         // + - * / mod rem, unary + -
  Bitwise,            // & | ^, unary ~
  Shift,              // << >> >>>
  Comparison,         // == != < <= > >=
  Boolean,            // && ||, unary !
  Predicate,          // exists-key has-prefix has-suffix
  OverflowPredicate,  // add_no_of ... div_s_no_of, unary neg_s_no_of
  Reference,          // unary &
  Dereference,        // unary *
  Length,             // len
  Increment,          // x++ x-- ++x --x
  Keys,               // keys
  NilTest,            // is_nil
  Address,            // addressOf
  NilAssumption,      // never_nil ensure_not_nil
  CaseConversion,     // to_upper_case to_lower_case
};

#define QM_OPERATOR_OF_ARITY_2(name) name,
#define QM_OPERATOR_OF_ARITY_1(name)
#define QM_OPERATOR(name, text, arity, cls, overflow) QM_OPERATOR_OF_ARITY_##arity(name)
// The operator of an ExpressionBinary. None (text "") is the operator of a
// node that has none yet; no reader accepts it.
enum class ExpressionBinaryOperatorKind : uint8_t {
  None,
#include "model/ast/operators.def"
};
#undef QM_OPERATOR_OF_ARITY_2
#undef QM_OPERATOR_OF_ARITY_1
#define QM_OPERATOR_OF_ARITY_2(name)
#define QM_OPERATOR_OF_ARITY_1(name) name,
// The operator of an ExpressionUnary; None as for binary operators.
enum class ExpressionUnaryOperatorKind : uint8_t {
  None,
#include "model/ast/operators.def"
};
#undef QM_OPERATOR_OF_ARITY_2
#undef QM_OPERATOR_OF_ARITY_1
#undef QM_OPERATOR

#define QM_PRIMITIVE_KIND(name, text, integral, numeric) name,
// The kind of a TypePrimitive. None (text "") is the kind of a record that
// has none; it verifies as an unknown type and no reader accepts it.
enum class TypePrimitiveKind : uint8_t {
  None,
#include "model/ast/primitive_kinds.def"
};
#undef QM_PRIMITIVE_KIND

// The texts of the tables ("" for None).
[[nodiscard]] std::string_view Text(ExpressionBinaryOperatorKind op);
[[nodiscard]] std::string_view Text(ExpressionUnaryOperatorKind op);
[[nodiscard]] std::string_view Text(TypePrimitiveKind kind);

// The enumerator of a text, compared exactly (case-sensitive); nullopt for
// any other text, the empty one included.
[[nodiscard]] std::optional<ExpressionBinaryOperatorKind> ParseBinaryOperator(std::string_view text);
[[nodiscard]] std::optional<ExpressionUnaryOperatorKind> ParseUnaryOperator(std::string_view text);
[[nodiscard]] std::optional<TypePrimitiveKind> ParsePrimitiveKind(std::string_view text);

// The columns of the tables (None: OperatorClass::None, false).
[[nodiscard]] OperatorClass ClassOf(ExpressionBinaryOperatorKind op);
[[nodiscard]] OperatorClass ClassOf(ExpressionUnaryOperatorKind op);
[[nodiscard]] bool CanOverflow(ExpressionBinaryOperatorKind op);
[[nodiscard]] bool CanOverflow(ExpressionUnaryOperatorKind op);
[[nodiscard]] bool IsIntegralKind(TypePrimitiveKind kind);
[[nodiscard]] bool IsNumericKind(TypePrimitiveKind kind);

// --- Fields of these types in the field description -------------------------

inline Field BinaryOperatorField(std::string_view name, ExpressionBinaryOperatorKind& v) {
  return Field{name, FieldType::BinaryOperator, &v};
}
inline Field UnaryOperatorField(std::string_view name, ExpressionUnaryOperatorKind& v) {
  return Field{name, FieldType::UnaryOperator, &v};
}
inline Field PrimitiveKindField(std::string_view name, TypePrimitiveKind& v) {
  return Field{name, FieldType::PrimitiveKind, &v};
}

// The text of a field of type BinaryOperator, UnaryOperator or PrimitiveKind.
[[nodiscard]] std::string_view EnumFieldText(const Field& f);
// Sets such a field from its text. A text outside the field's table leaves
// the field unchanged and gives InternalError(ErrUnknownOperator, text) for
// operators, InternalError(ErrUnknownKind, text) for primitive kinds: the one
// answer of every reader to such input.
[[nodiscard]] ErrorPtr SetEnumFieldFromText(const Field& f, std::string_view text);
// Checks a text field of the given kind against its fixed vocabulary, where it
// has one (the Kind of a StatementBranch: "break", "continue",
// "fallthrough"): InternalError(ErrUnknownKind, text) for a text outside it,
// null otherwise. Both readers refuse such input with this one answer.
[[nodiscard]] ErrorPtr CheckTextFieldVocabulary(NodeKind kind, std::string_view field, std::string_view text);
// Whether that text field has a fixed vocabulary.
[[nodiscard]] bool TextFieldHasVocabulary(NodeKind kind, std::string_view field);

}  // namespace quillmark::model::ast
