// The tables of character_tables.h, generated at build time.
#include "symbolicexecution/character_tables.h"

#include <algorithm>

namespace quillmark::symbolicexecution {

namespace {

#include "character_tables.inc"

// The ranges must be sorted and must not overlap. The search finds the first range that starts
// above c, so only the one before it can hold c. With 0x41-0x5A and 0x61-0x7A, c = 0x5B stops at
// the second range, and the first ends at 0x5A, so the answer is false.
bool within(std::span<const CharacterRange> ranges, uint16_t c) {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                             [](uint16_t x, const CharacterRange& r) { return x < r.low; });
  return it != ranges.begin() && c <= std::prev(it)->high;
}

}  // namespace

std::optional<CharacterProperty> CharacterPropertyOf(int64_t number) {
  // SpaceChar is the bound because it has the highest number; a property added after it has to
  // take its place here.
  if (number < 0 || number > static_cast<int64_t>(CharacterProperty::SpaceChar)) return std::nullopt;
  return static_cast<CharacterProperty>(number);
}

std::span<const CharacterRange> CharacterPropertyRanges(CharacterProperty p) {
  switch (p) {
    case CharacterProperty::Letter:
      return kLetter;
    case CharacterProperty::Digit:
      return kDigit;
    case CharacterProperty::LetterOrDigit:
      return kLetterOrDigit;
    case CharacterProperty::Alphabetic:
      return kAlphabetic;
    case CharacterProperty::UpperCase:
      return kUpperCase;
    case CharacterProperty::LowerCase:
      return kLowerCase;
    case CharacterProperty::Whitespace:
      return kWhitespace;
    case CharacterProperty::SpaceChar:
      return kSpaceChar;
  }
  return {};
}

bool CharacterHas(CharacterProperty p, uint16_t c) { return within(CharacterPropertyRanges(p), c); }

std::span<const CaseRange> CharacterCaseRanges(bool upper) {
  if (upper) return kToUpperCase;
  return kToLowerCase;
}

uint16_t CharacterCase(bool upper, uint16_t c) {
  for (const auto& r : CharacterCaseRanges(upper)) {
    if (c < r.low || c > r.high) continue;
    // The first range that spans c decides, even when the step skips c. With low 0x100, step 2 and
    // delta 1, 0x100 becomes 0x101 while 0x101 stays as it is.
    if ((c - r.low) % r.step != 0) return c;
    return static_cast<uint16_t>(c + r.delta);
  }
  return c;
}

std::span<const CharacterRange> TextCaseApart(bool upper) {
  if (upper) return kTextUpperCaseApart;
  return kTextLowerCaseApart;
}

bool TextCaseIsPerCharacter(bool upper, uint16_t c) { return !within(TextCaseApart(upper), c); }

}  // namespace quillmark::symbolicexecution
