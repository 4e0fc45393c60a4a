// The character tables against the JDK that runs the tests, and the solver's
// text case conversion against the JDK's String conversion.
#include "symbolicexecution/character_tables.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/ast/test_nodes.h"
#include "solver/chain.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/smtlib.h"
#include "symbolicexecution/test_paths.h"

namespace quillmark::symbolicexecution {
namespace {

namespace fs = std::filesystem;

// Runs a Java program given as source on input; its standard output.
std::string runJava(const std::string& source, const std::string& input) {
  // The process id keeps test processes running at once out of each other's files; calls within
  // one process reuse the name, which works because each removes the directory when done.
  const fs::path dir = fs::temp_directory_path() / ("qm-character-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Each stream is a temporary that closes at the end of its statement, so both files are complete
  // before java reads them.
  std::ofstream(dir / "Check.java") << source;
  std::ofstream(dir / "input.txt") << input;
  const std::string command = "java " + (dir / "Check.java").string() + " < " + (dir / "input.txt").string() + " > " +
                              (dir / "output.txt").string();
  // EXPECT rather than ASSERT, since ASSERT needs a void function; after a failed run, whatever
  // output exists is still returned.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::stringstream out;
  out << std::ifstream(dir / "output.txt").rdbuf();
  fs::remove_all(dir);
  return out.str();
}

TEST(CharacterTables, EveryCharAsTheJdkGivesIt) {
  // Bit p of the first number is the property numbered p in CharacterProperty, so the order here
  // has to follow the enum. For 'A' the line is "29 65 97": letter 1, letter or digit 4,
  // alphabetic 8 and upper case 16, then the two case mappings.
  const std::string source = R"(
public class Check {
  public static void main(String[] args) {
    StringBuilder out = new StringBuilder();
    for (int i = 0; i <= 0xFFFF; i++) {
      char c = (char) i;
      int bits = (Character.isLetter(c) ? 1 : 0) | (Character.isDigit(c) ? 2 : 0)
          | (Character.isLetterOrDigit(c) ? 4 : 0) | (Character.isAlphabetic(c) ? 8 : 0)
          | (Character.isUpperCase(c) ? 16 : 0) | (Character.isLowerCase(c) ? 32 : 0)
          | (Character.isWhitespace(c) ? 64 : 0) | (Character.isSpaceChar(c) ? 128 : 0);
      out.append(bits).append(' ').append((int) Character.toUpperCase(c)).append(' ')
          .append((int) Character.toLowerCase(c)).append('\n');
    }
    System.out.print(out);
  }
}
)";
  std::istringstream lines(runJava(source, ""));
  int mismatches = 0;
  // The counter is an int because a uint16_t would wrap from 0xFFFF to 0 and never end the loop.
  for (int i = 0; i <= 0xFFFF; i++) {
    int bits = -1;
    int upper = -1;
    int lower = -1;
    ASSERT_TRUE(static_cast<bool>(lines >> bits >> upper >> lower)) << "no answer for " << i;
    const auto c = static_cast<uint16_t>(i);
    int got = 0;
    for (int p = 0; p <= static_cast<int>(CharacterProperty::SpaceChar); p++) {
      if (CharacterHas(static_cast<CharacterProperty>(p), c)) got |= 1 << p;
    }
    if (got != bits || CharacterCase(true, c) != upper || CharacterCase(false, c) != lower) {
      if (++mismatches < 10) {
        ADD_FAILURE() << "char " << i << ": classes " << got << " (JDK " << bits << "), upper "
                      << CharacterCase(true, c) << " (" << upper << "), lower " << CharacterCase(false, c) << " ("
                      << lower << ")";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  // The conversions of texts that are not per character.
  EXPECT_FALSE(TextCaseIsPerCharacter(true, 0xDF));
  EXPECT_TRUE(TextCaseIsPerCharacter(false, 0xDF));
  EXPECT_FALSE(TextCaseIsPerCharacter(false, 0x3A3));
  EXPECT_FALSE(TextCaseIsPerCharacter(false, 0x130));
  EXPECT_FALSE(TextCaseIsPerCharacter(true, 0xD800));
  EXPECT_TRUE(TextCaseIsPerCharacter(true, 'a'));
  EXPECT_TRUE(TextCaseIsPerCharacter(true, 0xE4));
}

// Random texts of the solver's alphabet (every character the conversion
// takes, none it refuses), converted by the query's functions and by the
// JDK.
TEST(CharacterTables, SolverTextConversionAsTheJdk) {
  std::mt19937 random(20261218);
  std::vector<std::u16string> texts;
  for (int n = 0; n < 120; n++) {
    std::u16string t;
    const int length = static_cast<int>(random() % 9);
    for (int i = 0; i < length; i++) {
      const int kind = static_cast<int>(random() % 3);
      // Kind 0 gives 'A' to 'z' with the six signs between the cases, kind 1 gives 0xC0 to 0xFF,
      // and kind 2 gives 0x20 to 0xFF.
      char16_t c = kind == 0 ? static_cast<char16_t>('A' + random() % 58)
                             : static_cast<char16_t>(kind == 1 ? 0xC0 + random() % 64 : 0x20 + random() % 224);
      // Upper case turns 0xDF into two chars and takes 0xB5 and 0xFF beyond 0xFF. Without them
      // every text keeps its length, which the questions per index below count on.
      if (c == 0xDF || c == 0xB5 || c == 0xFF) c = 'x';
      t.push_back(c);
    }
    texts.push_back(t);
  }
  std::string input;
  for (const auto& t : texts) {
    // Codes go as decimal numbers ended by -1, so an empty text is a lone -1 and no char needs
    // quoting.
    for (char16_t c : t) input += std::to_string(static_cast<int>(c)) + " ";
    input += "-1\n";
  }
  // Answers the upper case text first, then the lower case one, the order in which the loops below
  // ask and compare. Locale.ROOT keeps the machine's default locale from changing the result.
  const std::string source = R"(
import java.util.Locale;
import java.util.Scanner;
public class Check {
  public static void main(String[] args) {
    Scanner in = new Scanner(System.in);
    StringBuilder out = new StringBuilder();
    while (in.hasNextInt()) {
      StringBuilder t = new StringBuilder();
      for (int c = in.nextInt(); c >= 0; c = in.nextInt()) t.append((char) c);
      for (String s : new String[] {t.toString().toUpperCase(Locale.ROOT), t.toString().toLowerCase(Locale.ROOT)}) {
        for (int i = 0; i < s.length(); i++) out.append((int) s.charAt(i)).append(' ');
        out.append("-1\n");
      }
    }
    System.out.print(out);
  }
}
)";
  std::istringstream jdk(runJava(source, input));

  auto path = testing::functionPath();
  path->hasTextCaseConstraint = true;
  std::string query;
  smtLibv2QuillmarkStdlibTextCase(*path, query);
  auto literal = [](const std::u16string& t) {
    std::string out = "\"";
    for (char16_t c : t) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
      out += buffer;
    }
    return out + "\"";
  };
  // Each conversion is a constant of the model; then one question a value:
  // the length of a converted text, then its codes.
  std::string questions;
  for (size_t n = 0; n < texts.size(); n++) {
    for (const bool upper : {true, false}) {
      const std::string r = std::string(upper ? "u" : "l") + std::to_string(n);
      query += "(declare-const " + r + " String)\n";
      query += std::string("(assert (= ") + r + (upper ? " (text-to-upper-case " : " (text-to-lower-case ") +
               literal(texts[n]) + ")))\n";
      // The length is asked apart because the codes cover only as many positions as the source
      // text has; a longer result would otherwise go unnoticed.
      questions += "(get-value ((str.len " + r + ")))\n";
      for (size_t i = 0; i < texts[n].size(); i++) {
        questions += "(get-value ((str.to_code (str.at " + r + " " + std::to_string(i) + "))))\n";
      }
    }
  }
  // get-value needs the model that check-sat finds, so the questions come after it.
  query += "(check-sat)\n" + questions;
  static auto chain = solver::DefaultSolver();
  auto raw = chain->SolveSMTLibv2(query);
  ASSERT_EQ(raw.err, nullptr);
  const std::string& output = raw.output;
  ASSERT_EQ(output.rfind("sat", 0), 0u) << output;
  // The answers in order: each a balanced list whose last number is the
  // value (the texts' literals hold no parenthesis outside quotes).
  size_t at = output.find('\n');
  // Returns the value of the next answer and moves at past it. For (((str.len u0) 5)) the depth
  // returns to 0 at the last parenthesis, and the last digits before that give 5, not the 0 of the
  // name.
  auto next = [&]() -> int {
    const size_t open = output.find('(', at);
    EXPECT_NE(open, std::string::npos);
    if (open == std::string::npos) return -1;
    int depth = 0;
    bool quoted = false;
    size_t i = open;
    for (; i < output.size(); i++) {
      const char c = output[i];
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      if (c == '(') depth++;
      if (c == ')' && --depth == 0) break;
    }
    at = i + 1;
    size_t last = output.find_last_of("0123456789", i);
    size_t first = last;
    while (first > open && std::isdigit(static_cast<unsigned char>(output[first - 1]))) first--;
    return std::stoi(output.substr(first, last - first + 1));
  };
  for (const auto& t : texts) {
    for (const bool upper : {true, false}) {
      std::vector<int> want;
      // Reading stops after taking the -1, so the next round starts at the next text.
      for (int c; jdk >> c && c >= 0;) want.push_back(c);
      std::vector<int> got;
      // The calls must follow the order of the questions: the length, then one code for each char
      // of the source text.
      const int length = next();
      for (size_t i = 0; i < t.size(); i++) got.push_back(next());
      EXPECT_EQ(length, static_cast<int>(want.size())) << literal(t);
      EXPECT_EQ(got, want) << (upper ? "upper " : "lower ") << literal(t);
    }
  }
}

}  // namespace
}  // namespace quillmark::symbolicexecution
