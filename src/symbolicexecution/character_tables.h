// The classification and simple case mapping of every Java char, as the JDK
// the build ran gives them (tables/CharacterTables.java writes the data).
#ifndef QUILLMARK_SYMBOLICEXECUTION_CHARACTER_TABLES_H_
#define QUILLMARK_SYMBOLICEXECUTION_CHARACTER_TABLES_H_

#include <cstdint>
#include <optional>
#include <span>

namespace quillmark::symbolicexecution {

// The chars low to high, both included.
struct CharacterRange {
  uint16_t low;
  uint16_t high;
};

// The chars low to high (every one with step 1, every second one from low
// with step 2) map to themselves plus delta; the others between them map
// to themselves.
struct CaseRange {
  uint16_t low;
  uint16_t high;
  int32_t delta;
  int32_t step;
};

// The classifications, numbered as the model's Character asks for them.
enum class CharacterProperty : int {
  Letter = 0,
  Digit = 1,
  LetterOrDigit = 2,
  Alphabetic = 3,
  UpperCase = 4,
  LowerCase = 5,
  Whitespace = 6,
  SpaceChar = 7,
};

[[nodiscard]] std::optional<CharacterProperty> CharacterPropertyOf(int64_t number);
[[nodiscard]] std::span<const CharacterRange> CharacterPropertyRanges(CharacterProperty p);
[[nodiscard]] bool CharacterHas(CharacterProperty p, uint16_t c);

// Character.toUpperCase(char) (upper) or toLowerCase(char).
[[nodiscard]] std::span<const CaseRange> CharacterCaseRanges(bool upper);
[[nodiscard]] uint16_t CharacterCase(bool upper, uint16_t c);

// The chars a text's conversion does not map as their own char conversion:
// a longer result (U+00DF to "SS"), a result that depends on the
// neighbours (a final sigma), and the surrogates, which convert as pairs.
[[nodiscard]] std::span<const CharacterRange> TextCaseApart(bool upper);
[[nodiscard]] bool TextCaseIsPerCharacter(bool upper, uint16_t c);

}  // namespace quillmark::symbolicexecution

#endif  // QUILLMARK_SYMBOLICEXECUTION_CHARACTER_TABLES_H_
