// Reading the solver's answers: the verdict, the requested values, the model's
// function definitions, array models, and SMT-LIB string literals. Works on
// nested lists of texts only; knows nothing of program-model types.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/pretty.h"
#include "base/result.h"

namespace quillmark::parser {

class Item;
using ItemPtr = std::shared_ptr<const Item>;

// One answer item: a text (an atom as the solver printed it; string literals
// keep their quotes and doubled inner quotes, "|…|" symbols lose their bars) or
// a list of items. Immutable and shared.
class Item final : public base::Printable {
 public:
  [[nodiscard]] static ItemPtr MakeText(std::string text);
  [[nodiscard]] static ItemPtr MakeList(std::vector<ItemPtr> items);

  [[nodiscard]] bool IsText() const { return !is_list_; }
  [[nodiscard]] bool IsList() const { return is_list_; }
  // The text; empty for a list.
  [[nodiscard]] const std::string& Text() const { return text_; }
  // The elements; empty for a text.
  [[nodiscard]] const std::vector<ItemPtr>& Items() const { return items_; }
  // The item in SMT-LIB notation on one line.
  [[nodiscard]] std::string String() const;
  [[nodiscard]] base::PrettyValue ToPretty() const override;

  Item(bool is_list, std::string text, std::vector<ItemPtr> items)
      : is_list_(is_list), text_(std::move(text)), items_(std::move(items)) {}
  // Frees nested items without recursion: answers nest tens of thousands deep.
  ~Item() override;

 private:
  bool is_list_;
  std::string text_;
  // Mutable only so that the destructor can take the elements of items it
  // alone holds; an item is never changed while anyone can see it.
  mutable std::vector<ItemPtr> items_;
};

// Structural order of items (texts before lists, texts by bytes, lists element
// by element), so that datatype values can serve as array keys.
struct ItemLess {
  bool operator()(const ItemPtr& a, const ItemPtr& b) const;
};

// Name in a get-value request → the answered value.
using Values = std::map<std::string, ItemPtr>;
// Name of a model function → the list (parameters, sort, body).
using Mappings = std::map<std::string, ItemPtr>;

// Error values of the answer reader.
inline const base::ErrorPtr ErrTimeout = base::NewError("timeout");
inline const base::ErrorPtr ErrResultUnknown = base::NewError("satisfiability is unknown");
inline const base::ErrorPtr ErrErroredFormula = base::NewError("formula has an error");
inline const base::ErrorPtr ErrResultHeaderNotFound = base::NewError("header for SAT/UNSAT result could not be found");
inline const base::ErrorPtr ErrNotAKeyValuePair = base::NewError("not a key-value pair");
inline const base::ErrorPtr ErrKeyIsNotAString = base::NewError("key is not a string");
inline const base::ErrorPtr ErrNotAFunction = base::NewError("not a function declaration");
inline const base::ErrorPtr ErrUnexpectedItemCount = base::NewError("unexpected item count");
inline const base::ErrorPtr ErrUnexpectedCommand = base::NewError("unexpected command");
inline const base::ErrorPtr ErrExpectedGroup = base::NewError("group expected");
inline const base::ErrorPtr ErrExpectedString = base::NewError("string expected");
inline const base::ErrorPtr ErrUnknownType = base::NewError("unknown type");
inline const base::ErrorPtr ErrEmptyArrayItem = base::NewError("empty array item found");
inline const base::ErrorPtr ErrArrayStoreItemInvalid = base::NewError("array store item is ill-formed");
inline const base::ErrorPtr ErrDefaultArrayItemInvalid = base::NewError("default array item is ill-formed");
inline const base::ErrorPtr ErrInvalidLambda = base::NewError("ill-formed lambda");
inline const base::ErrorPtr ErrInvalidArrayModel = base::NewError("ill-formed array model");
inline const base::ErrorPtr ErrUnknownCommand = base::NewError("unknown command");
inline const base::ErrorPtr ErrItemCountExceedsStaticArraySize =
    base::NewError("item count exceeds static array size");
inline const base::ErrorPtr ErrSMTLibv2IllformedString = base::NewError("ill-formed SMTLibv2 string");
inline const base::ErrorPtr ErrUnsupportedUnicode = base::NewError("unsupported unicode character");
// A group missing from the text or not closed before its end.
inline const base::ErrorPtr ErrUnterminatedGroup = base::NewError("group is not terminated");

struct ParsedOutput {
  bool satisfiable = false;
  Values values;
  Mappings mappings;
  base::ErrorPtr err;
};

// Reads a whole answer: "sat" (any letter case) with the get-value answers and
// an optional model, "unsat", or a failure ("timeout", "unknown", an error
// line at the start, an unknown first line, ill-formed groups). Lines may end
// in "\n" or "\r\n". When a model follows the get-value answers, each value is
// the model's definition body of that name.
[[nodiscard]] ParsedOutput ParseSMTLibv2Output(std::string_view output);

// Reads the first parenthesised group at or after start; "let" lists are
// resolved. Returns the group and the position after it.
struct Group {
  ItemPtr item;
  size_t end = 0;
  base::ErrorPtr err;
};
[[nodiscard]] Group ParseSMTLibv2ParenthesisGroup(std::string_view text, size_t start = 0);

// An array model read as index → value entries and a default value.
struct AssociativeArray {
  std::map<ItemPtr, ItemPtr, ItemLess> entries;
  ItemPtr defaultValue;  // null when the model gives none
  base::ErrorPtr err;
};

// Reads an array value (store chains, constant arrays, lambdas, "as-array"
// references into mappings). For equal keys the outermost store wins. A
// fixed-size array (not isDynamic) with more entries than size fails.
[[nodiscard]] AssociativeArray SMTLibv2InterpretAssociativeArray(const ItemPtr& data, bool isDynamic, int64_t size,
                                                                 const Mappings& mappings);

// Reads an array value as a list of size elements: the default where the model
// gives no entry; entries with keys at or past size are ignored. Keys are
// bit-vector literals (#x…, #b…) or decimal numerals; a key that is none of
// these fails with ErrArrayStoreItemInvalid, one wider than 64 bits with
// mathutil::ErrOverflow. A size above ListValuesSizeLimit fails with
// ErrTestGenerationOutOfMemoryWithProgramData.
inline constexpr int64_t ListValuesSizeLimit = int64_t{1} << 24;
[[nodiscard]] base::Result<std::vector<ItemPtr>> SMTLibv2InterpretListValues(const ItemPtr& data, bool isDynamic,
                                                                             int64_t size, const Mappings& mappings);

// Quotes a UTF-8 text as an SMT-LIB string literal (characters 0 to 255 only).
[[nodiscard]] base::Result<std::string> SMTLibv2StringFromGo(std::string_view text);
// Reads a string literal as the solver prints it back into UTF-8 text.
[[nodiscard]] base::Result<std::string> SMTLibv2StringToGo(std::string_view literal);

}  // namespace quillmark::parser
