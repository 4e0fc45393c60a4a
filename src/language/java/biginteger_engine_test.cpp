// java.math.BigInteger as the model holds it, checked against the JDK: random
// operations on fixed values (a seeded generator) are written as methods of
// a fixture, each method is explored by the engine, and the text the engine
// finds it returning must be what the real java prints for it, results,
// exceptions and their messages alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "language/java/stored_library_test.h"
#include "model/ast/kinds.h"
#include "symbolicexecution/analyze.h"

namespace quillmark::language::java {
namespace {

namespace mast = quillmark::model::ast;

// The text of the first string literal within a result (a String object
// holds it in a field).
std::string FirstText(const mast::ExpressionPtr& e, int depth = 0) {
  if (e == nullptr || depth > 6) return "";
  if (auto literal = std::dynamic_pointer_cast<mast::Literal>(e)) {
    if (literal->Type != nullptr && literal->Type->Kind == mast::TypePrimitiveKind::String) return literal->Value;
    return "";
  }
  if (auto field = std::dynamic_pointer_cast<mast::ExpressionFieldValue>(e)) return FirstText(field->Value, depth + 1);
  if (auto unary = std::dynamic_pointer_cast<mast::ExpressionUnary>(e)) return FirstText(unary->X, depth + 1);
  if (auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(e)) {
    for (const auto& v : composite->Values) {
      if (auto found = FirstText(v, depth + 1); !found.empty()) return found;
    }
  }
  return "";
}

// A number of up to 18 digits, of either sign, or a small one, made by
// valueOf: texts are read by their own rows, and a text's digits cost the
// engine a question each.
std::string RandomNumber(std::mt19937& random) {
  const int kind = static_cast<int>(random() % 4);
  if (kind == 0) return "BigInteger.valueOf(" + std::to_string(static_cast<int>(random() % 41) - 20) + ")";
  std::string digits = random() % 2 == 0 ? "-" : "";
  const int length = 1 + static_cast<int>(random() % (kind == 1 ? 10 : 18));
  // No leading zero: that would be an octal literal.
  digits += static_cast<char>('1' + random() % 9);
  for (int i = 1; i < length; ++i) digits += static_cast<char>('0' + random() % 10);
  return "BigInteger.valueOf(" + digits + "L)";
}

std::string RandomBytes(std::mt19937& random) {
  const int length = static_cast<int>(random() % 7);
  std::string bytes = "new byte[] {";
  for (int i = 0; i < length; ++i) {
    const int b = i == 0 && random() % 3 == 0 ? 0 : static_cast<int>(random() % 256) - 128;
    bytes += (i > 0 ? ", " : "") + std::to_string(b);
  }
  return bytes + "}";
}

// One operation of the table on random operands, as a Java expression of
// type String.
std::string RandomCase(std::mt19937& random) {
  const std::string a = RandomNumber(random);
  const std::string b = RandomNumber(random);
  const std::string k = std::to_string(static_cast<int>(random() % 80) - 10);
  switch (random() % 20) {
    case 0:
      return "text(" + a + ".add(" + b + "))";
    case 1:
      return "text(" + a + ".subtract(" + b + "))";
    case 2:
      return "text(" + a + ".multiply(" + b + "))";
    case 3:
      return "text(" + a + ".divide(" + b + "))";
    case 4:
      return "text(" + a + ".mod(" + b + "))";
    case 5:
      return "pair(" + a + ".divideAndRemainder(" + b + "))";
    case 6:
      return "text(" + a + ".remainder(" + b + ")) + " + a + ".compareTo(" + b + ")";
    case 7:
      return "\"\" + " + a + ".hashCode() + \" \" + " + a + ".bitLength() + \" \" + " + a + ".bitCount()";
    case 8:
      return "java.util.Arrays.toString(" + a + ".toByteArray())";
    case 9:
      return "text(new BigInteger(" + RandomBytes(random) + "))";
    case 10:
      return "text(new BigInteger(" + std::to_string(static_cast<int>(random() % 4) - 1) + ", " + RandomBytes(random) +
             "))";
    case 11:
      return a + ".toString(" + std::to_string(random() % 40) + ")";
    case 12: {
      static const std::vector<std::string> texts = {"\"-0\"",   "\"+007\"",          "\"1-2\"", "\"\"",    "\"-\"",
                                                     "\"12x4\"", "\"123456789012x\"", "\"ff\"",  "\"Zz9\"", "\"+-1\"",
                                                     "\" 1\""};
      return "text(new BigInteger(" + texts[random() % texts.size()] + ", " + std::to_string(random() % 40) + "))";
    }
    case 13:
      return "text(" + a + ".shiftLeft(" + k + ")) + text(" + a + ".shiftRight(" + k + "))";
    case 14:
      return "text(" + a + ".and(" + b + ")) + text(" + a + ".or(" + b + ")) + text(" + a + ".xor(" + b + ")) + text(" +
             a + ".not())";
    case 15:
      return "\"\" + " + a + ".testBit(" + k + ")";
    case 16:
      return "text(" + a + ".pow(" + std::to_string(static_cast<int>(random() % 6) - 1) + "))";
    case 17:
      return "\"\" + " + a + ".intValue() + \" \" + " + a + ".longValue() + \" \" + " + a + ".signum()";
    case 18:
      return "\"\" + " + a + ".longValueExact() + \" \" + " + a + ".intValueExact()";
    default:
      return "text(" + a + ".min(" + b + ").negate()) + text(" + a + ".max(" + b + ").abs()) + " + a + ".equals(" + b +
             ") + text(BigInteger.valueOf(" + std::to_string(static_cast<int64_t>(random()) - 2147483648LL) + "L))";
  }
}

TEST(BigIntegerModel, RandomOperationsAgreeWithTheJDK) {
  std::mt19937 random(20261218);
  constexpr int kCases = 10;
  std::ostringstream source;
  source << "package p;\n\nimport java.math.BigInteger;\n\npublic class Engine {\n"
         << "  static String text(BigInteger x) {\n    return x.toString() + \" \";\n  }\n\n"
         << "  static String pair(BigInteger[] x) {\n    return text(x[0]) + text(x[1]);\n  }\n";
  std::vector<std::string> cases;
  for (int i = 0; i < kCases; ++i) {
    cases.push_back(RandomCase(random));
    source << "\n  public static String c" << i << "() {\n    try {\n      return " << cases.back() << ";\n"
           << "    } catch (ArithmeticException e) {\n      return \"ArithmeticException \" + e.getMessage();\n"
           << "    } catch (NumberFormatException e) {\n"
           << "      return \"NumberFormatException \" + e.getMessage();\n    }\n  }\n";
  }
  source << "}\n";

  language::testing::TempDir fixture, cache, dir;
  std::filesystem::create_directories(fixture.path() + "/p");
  std::ofstream(fixture.path() + "/p/Engine.java") << source.str();
  static const bool registered = (RegisterDefaultAdapter(), true);
  (void)registered;
  auto symbols = testing::TranslateWithStoredLibrary(QUILLMARK_JAVA_STDLIB_CACHE_DIR, QUILLMARK_JAVA_JAR_DIR,
                                                     fixture.path(), cache.path(), dir.path());
  ASSERT_EQ(symbols.err, nullptr);

  std::vector<std::pair<std::string, size_t>> methods;
  for (int i = 0; i < kCases; ++i) methods.emplace_back("c" + std::to_string(i), 1);
  testing::ExpectJavaAgrees(
      symbols, cache.path(), fixture.path(), methods, [](const mast::ExpressionPtr&) { return std::string(); },
      [](const symbolicexecution::ProjectTestPtr& test) {
        if (test->Result == nullptr || test->Result->Data.ReturnArguments.empty()) return std::string("no value");
        return FirstText(test->Result->Data.ReturnArguments[0]);
      });
}

}  // namespace
}  // namespace quillmark::language::java
