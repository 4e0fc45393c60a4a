// The JDK's declarations from a small tree of JDK-like sources, translated
// beside our real model of the standard library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "language/cache.h"
#include "language/java/symbol/loading/jdk.h"
#include "language/temp_dir_test.h"
#include "model/ast/kinds.h"

namespace quillmark::language::java::symbol {
namespace {

namespace fs = std::filesystem;
using language::testing::TempDir;

// Makes the directories first, since an ofstream creates the file but not the directories above
// it. The stream is a temporary, so the text is flushed and the file closed when the statement
// ends, before the translation reads the tree.
void writeSource(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

// The names of the type's members (functions without their mangling).
std::set<std::string> memberNames(const mast::SymbolTable& packages, const std::string& package,
                                  const std::string& type) {
  std::set<std::string> names;
  // A missing or null package gives the empty set, just as a missing type or one without members
  // does. A check that some name is absent therefore does not show that the type is there.
  auto pkg = packages.find(package);
  if (pkg == packages.end() || pkg->second == nullptr) return names;
  for (const auto& d : pkg->second->Declarations) {
    auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(d);
    if (ts == nullptr || ts->Name != type) continue;
    for (const auto& member : ts->Declarations) {
      const std::string name = member->DeclarationName();
      // Overloads fall together in the set once the part from '!' on is cut. A name without '!'
      // stays whole, because find then gives npos and substr runs to the end.
      names.insert(name.substr(0, name.find('!')));
    }
  }
  return names;
}

// One translation serves all the checks: the sources are written first, the model is loaded for
// its type names, and the result is then looked at type by type.
TEST(TranslateJdk, StubsTheApiBesideTheModelAndLeavesOutWhatFails) {
  ::setenv("QUILLMARK_JAVA_JAR_PATH", QUILLMARK_JAVA_JAR_DIR, 0);
  // The JDK-like tree, the cache and the work directory all lie below this one directory.
  TempDir dir;
  const std::string jdk = dir.path() + "/jdk";
  // Newer syntax in bodies, a native method, a generic method of a generic
  // class, a private member naming an internal type.
  writeSource(jdk + "/java.base/java/util/Demo.java",
              "package java.util;\n"
              "import jdk.internal.misc.Unsafe;\n"
              "public class Demo<T> {\n"
              "  private static final Unsafe U = Unsafe.getUnsafe();\n"
              "  public static final int SIZE = 4;\n"
              "  public Demo() { }\n"
              "  public <U> U pick(U other, T own) {\n"
              "    if (own instanceof String s) { var n = s.length(); }\n"
              "    return switch (SIZE) { case 4 -> other; default -> null; };\n"
              "  }\n"
              "  public static native int hash(Object o);\n"
              "  private Unsafe unsafe() { return U; }\n"
              "}\n");
  // A class whose stub does not translate (an abstract method it leaves
  // unimplemented) and one whose method names it.
  writeSource(jdk + "/java.base/java/util/Broken.java",
              "package java.util;\npublic class Broken implements Comparable<Broken> { }\n");
  // take names Broken and has to go with it, while keep names only int and has to stay: leaving
  // out a type costs other classes single members, not the whole class.
  writeSource(jdk + "/java.base/java/util/UsesBroken.java",
              "package java.util;\npublic class UsesBroken {\n"
              "  public void take(Broken b) { }\n  public int keep(int x) { return x; }\n}\n");
  // Demo.hash takes an Object and Broken implements Comparable, so the tree brings sources for
  // both.
  writeSource(jdk + "/java.base/java/lang/Object.java",
              "package java.lang;\npublic class Object {\n  public Object() { }\n"
              "  public boolean equals(Object o) { return this == o; }\n}\n");
  writeSource(jdk + "/java.base/java/lang/Comparable.java",
              "package java.lang;\npublic interface Comparable<T> {\n  int compareTo(T o);\n}\n");
  // A JDK class the model declares: the model's stays.
  writeSource(jdk + "/java.base/java/util/Objects.java",
              "package java.util;\npublic final class Objects {\n"
              "  public static <T> T requireNonNullElse(T o, T d) { return o; }\n}\n");

  auto model = language::Dependency(QUILLMARK_JAVA_STDLIB_CACHE_DIR, "java", "stdlib");
  // ASSERT ends the test on an error, before model.value is dereferenced below.
  ASSERT_EQ(model.err, nullptr) << base::ErrorText(model.err);
  const std::string modelPath = std::string(QUILLMARK_SOURCE_DIR) +
                                "/conf/language/java/dependencies/stdlib/src/stdlib";
  // The model's type names decide which sources get no stub; Objects is expected to be among them.
  auto r = translateJdk(dir.path() + "/cache", jdk, modelPath, declaredTypeNames(model.value->Packages),
                        dir.path() + "/work");
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  // All six files written above count, Objects.java too, although the model's class is the one
  // that stays.
  EXPECT_EQ(r.sources, 6u);
  EXPECT_EQ(r.excluded, std::set<std::string>{"java/util/Broken"});
  // The round that meets Broken fails and another has to translate the rest without it, so two is
  // the least possible.
  EXPECT_GE(r.rounds, 2);

  // The private U and unsafe are gone, while pick stays despite the newer syntax in its body and
  // hash despite having no body.
  EXPECT_EQ(memberNames(r.packages, "java/util", "java/util/Demo"),
            (std::set<std::string>{"java/util/Demo//@@constructor", "java/util/Demo//Demo", "java/util/Demo//SIZE",
                                   "java/util/Demo//hash", "java/util/Demo//pick"}));
  // The source declares no constructor, yet both constructor names are expected, since Java gives
  // such a class a default one.
  EXPECT_EQ(memberNames(r.packages, "java/util", "java/util/UsesBroken"),
            (std::set<std::string>{"java/util/UsesBroken//@@constructor", "java/util/UsesBroken//UsesBroken",
                                   "java/util/UsesBroken//keep"}));
  // The model's Objects, with the model's members alone.
  const auto objects = memberNames(r.packages, "java/util", "java/util/Objects");
  // The JDK-like source has requireNonNullElse and no equals, so the two checks together tell
  // whose class came through. The second also rules out an empty set, for which the first would
  // pass by itself.
  EXPECT_EQ(objects.count("java/util/Objects//requireNonNullElse"), 0u);
  EXPECT_EQ(objects.count("java/util/Objects//equals"), 1u);
  // The tree has no String.java, so this type can come only from the model.
  EXPECT_FALSE(memberNames(r.packages, "java/lang", "java/lang/String").empty());
}

}  // namespace
}  // namespace quillmark::language::java::symbol
