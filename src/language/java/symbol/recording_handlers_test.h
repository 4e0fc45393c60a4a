// Recording doubles of the Java translation handlers for the loading tests,
// and the standard library those tests load.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "language/java/ast/names.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/transpiler.h"
#include "model/analyze.h"
#include "model/errors/problem.h"
#include "model/project.h"

namespace quillmark::language::java::symbol::testing {

namespace errs = model::errors;

inline std::string Slashes(std::string s) {
  std::replace(s.begin(), s.end(), '.', '/');
  return s;
}

inline ErrorPtr ErrorProblem(const std::string& text) {
  return std::make_shared<errs::Problem>(nullptr, text, errs::ProblemSeverityError);
}

// Phase handlers that make one struct type per Java class or interface (the
// file's imports and packages as the translation records them) and write
// one line per call: the phase, the declaration or file, and the number of
// scope levels at the call.
struct Recorder {
  std::vector<std::string> events;
  // Files whose phase 1 fails (after their declarations were made).
  std::set<std::string> failSignature;
  // Declarations whose phase 3 fails with a problem of severity error.
  std::set<std::string> failResolveTypes;
  // Phase 1's type names in call order.
  std::vector<std::string> typeNames;
  // Per declaration in phase 2: what the simple name "Object" names there.
  std::map<std::string, std::string> objectIn;
  // Declarations whose phase 2 resolves an additional type: a new nested
  // class "Extra".
  std::set<std::string> resolveExtra;
  // Files whose phase 1 raises a broken invariant.
  std::set<std::string> raiseInSignature;
  // Declarations whose phase 4 raises a broken invariant.
  std::set<std::string> raiseInBodies;
  // Called with every type phase 1 makes.
  std::function<void(const mast::TypeStructPtr&)> onType;

  void record(const std::string& phase, const transpiler& t, const std::string& what) {
    events.push_back(phase + " " + what + " @" + std::to_string(t.Scope->CurrentScopeLevel()));
  }

  void declare(transpiler& t, Context& ctx, fileDeclaration& fd, const mast::DeclarationPtr& parent,
               const std::shared_ptr<jast::TypeDeclaration>& declaration) {
    auto c = std::dynamic_pointer_cast<jast::ClassOrInterfaceDeclaration>(declaration);
    if (c == nullptr) return;
    const bool top = std::dynamic_pointer_cast<mast::Package>(parent) != nullptr;
    const std::string name = parent->DeclarationName() + (top ? "/" : "//") + c->Name->Identifier;
    auto ts = NewStruct(
        name, c->IsInterface ? mast::Modifier(mast::ModifierInterface | mast::ModifierAbstract) : mast::Modifier());
    typeNames.push_back(name);
    if (onType) onType(ts);
    EXPECT_EQ(std::dynamic_pointer_cast<mast::DeclarationComposed>(parent)->AddDeclaration(ts), nullptr);
    t.addDependencies(ts, c, parent);
    t.FileOfDeclaration[ts] = ctx.AnalyzeFile;
    if (top) fd.Declarations.push_back(ts);
    for (const auto& member : c->Members) {
      declare(t, ctx, fd, ts, std::dynamic_pointer_cast<jast::TypeDeclaration>(member));
    }
  }

  // The translation's handlers with the recording phases.
  translationHandlers handlers() {
    translationHandlers out;
    phaseHandlers& h = out.Phases;
    h.CompilationUnitSignature = [this](transpiler& t, Context& ctx,
                                        const std::shared_ptr<jast::CompilationUnit>& unit) -> ErrorPtr {
      const std::string file = ctx.AnalyzeFile->File->Path;
      record("1", t, file);
      const std::string path = unit->PackageDeclaration != nullptr
                                   ? Slashes(jast::FullyQualifiedName(*unit->PackageDeclaration->Name))
                                   : "";
      ctx.AnalyzeFile->File->Package = path;
      auto pkg = t.Packages.CreatePackageIfNotExists(path);
      auto fd = std::make_shared<fileDeclaration>();
      fd->AnalyzeFile = ctx.AnalyzeFile;
      for (bool onDemand : {false, true}) {
        for (const auto& i : unit->Imports) {
          if (i->IsAsterisk == onDemand) {
            fd->Imports.push_back({Slashes(jast::FullyQualifiedName(*i->Name)), i->IsStatic, i->IsAsterisk});
          }
        }
      }
      t.FileDeclarations[ctx.AnalyzeFile] = fd;
      t.PackageFiles[pkg].push_back(fd);
      t.PackageOfFile[fd] = pkg;
      for (const auto& type : unit->Types) declare(t, ctx, *fd, pkg, type);
      if (raiseInSignature.count(file) != 0) base::Raise("broken invariant in " + file);
      return failSignature.count(file) != 0 ? ErrorProblem("signature of " + file) : nullptr;
    };
    h.ResolveTypeDeclarations = [this](transpiler& t, Context&, const mast::DeclarationPtr& d, bool buildNewScope) {
      EXPECT_TRUE(buildNewScope);
      EXPECT_NE(t.resolveTypeDeclarationsScope, nullptr);
      record("2", t, d->DeclarationName());
      auto object = std::dynamic_pointer_cast<mast::Declaration>(t.Scope->Get("Object"));
      objectIn[d->DeclarationName()] = object != nullptr ? object->DeclarationName() : "";
      if (t.Scope->Get("Extra") != nullptr) events.back() += " sees Extra";
      if (resolveExtra.count(d->DeclarationName()) == 0) return std::pair<bool, ErrorPtr>(false, nullptr);
      auto extra = NewStruct(d->DeclarationName() + "//Extra");
      EXPECT_EQ(std::dynamic_pointer_cast<mast::TypeStruct>(d)->AddDeclaration(extra), nullptr);
      t.addDependencies(extra, nullptr, d);
      return std::pair<bool, ErrorPtr>(true, nullptr);
    };
    auto resolveTypes = [this](const std::string& kind) {
      return [this, kind](transpiler& t, Context&, const mast::TypeStructPtr& ts) -> ErrorPtr {
        EXPECT_EQ(t.resolveTypeDeclarationsScope, nullptr);
        record("3" + kind, t, ts->Name);
        return failResolveTypes.count(ts->Name) != 0 ? ErrorProblem("types of " + ts->Name) : nullptr;
      };
    };
    auto bodies = [this](const std::string& kind) {
      return [this, kind](transpiler& t, Context&, const mast::TypeStructPtr& ts) -> ErrorPtr {
        record("4" + kind, t, ts->Name);
        if (raiseInBodies.count(ts->Name) != 0) base::Raise("broken invariant in " + ts->Name);
        return nullptr;
      };
    };
    h.InterfaceResolveTypes = resolveTypes("i");
    h.EnumResolveTypes = resolveTypes("e");
    h.ClassResolveTypes = resolveTypes("c");
    h.InterfaceBodies = bodies("i");
    h.EnumBodies = bodies("e");
    h.ClassBodies = bodies("c");
    return out;
  }
};

// The standard library of the tests: the java/lang fixture and java/util/List.
inline std::shared_ptr<mast::Dependency> StandardLibrary() {
  auto library = std::make_shared<mast::Dependency>();
  library->Packages = testing::JavaLangFixture();
  (void)library->Packages.CreatePackageIfNotExists("java/util");
  library->Packages.AddDeclaration("java/util/List", NewStruct("java/util/List", mast::ModifierInterface));
  return library;
}

}  // namespace quillmark::language::java::symbol::testing
