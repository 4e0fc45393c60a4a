// Methods of a small Java fixture that call our model of the standard
// library, translated against the stored declaration cache and explored by
// the engine with the real z3. Every found test's call is then run by the
// real java: the model and the JDK must agree on each result and exception.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "language/cache.h"
#include "language/java/adapter.h"
#include "language/java/stored_library_test.h"
#include "language/java/symbol/engine_run_test.h"
#include "language/java/symbol/symbols.h"
#include "language/temp_dir_test.h"
#include "model/symbol.h"
#include "symbolicexecution/analyze.h"

namespace quillmark::language::java {
namespace {

namespace mast = quillmark::model::ast;

const std::string kFixture = std::string(QUILLMARK_JAVA_STDLIB_TESTDATA);

// The Java text of an int or boolean argument or result.
std::string ValueText(const mast::ExpressionPtr& e) {
  if (auto l = std::dynamic_pointer_cast<mast::Literal>(e)) return l->Value;
  if (auto u = std::dynamic_pointer_cast<mast::ExpressionUnary>(e)) return "-" + ValueText(u->X);
  return "?";
}

// The simple name of the class a thrown object's problem names first.
std::string ThrownClass(const std::string& message) {
  const std::string named = "\"Name\":\"java/";
  auto at = message.find(named);
  if (at == std::string::npos) return "problem: " + message;
  const size_t end = message.find('"', at + named.size());
  const std::string name = message.substr(at + named.size(), end - at - named.size());
  return name.substr(name.rfind('/') + 1);
}

class StandardLibraryEngineTest : public testing::StoredLibraryTest {
 protected:
  StandardLibraryEngineTest() : StoredLibraryTest(kFixture) {}

  // What the engine found for a test: its result, or the class it throws.
  static std::string Found(const symbolicexecution::ProjectTestPtr& test) {
    if (test->Result == nullptr) return "no result";
    if (!test->Result->Problems.empty()) {
      // A runtime failure reads as the exception Java throws for it.
      const std::string readable = Adapter().ReadableProblemMessage(*test->Result->Problems.front());
      if (readable.starts_with("uncaught ")) {
        const std::string name = readable.substr(9, readable.find(':') - 9);
        return name.substr(name.rfind('.') + 1);
      }
      return ThrownClass(test->Result->Problems.front()->Message());
    }
    if (test->Result->Data.ReturnArguments.empty()) return "no value";
    return ValueText(test->Result->Data.ReturnArguments[0]);
  }
};

TEST_F(StandardLibraryEngineTest, ModelAgreesWithTheJDK) {
  // Each method with the number of tests (paths) it must at least give.
  // Each method with the number of tests (paths) it must at least give. A
  // path that ends in an exception the library throws and the method does
  // not catch gives no test yet, so only the other paths are counted.
  const std::vector<std::pair<std::string, size_t>> methods = {
      {"substringLength", 1}, {"charAt", 1},         {"parseMinimum", 1}, {"timesTen", 1},   {"addExact", 1},
      {"floorMod", 2},        {"reversedLength", 1}, {"copyOfLength", 1}, {"sameArrays", 1}, {"caught", 2},
  };

  ExpectJavaAgrees(methods, ValueText, Found);
}

}  // namespace
}  // namespace quillmark::language::java
