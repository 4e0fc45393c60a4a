// The dependency scope of a Java translation.
#include "language/java/symbol/dependency.h"

#include "language/cache.h"
#include "log/log.h"
#include "model/errors/problem.h"
#include "model/language/language.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

// The one level gets both marks here because addDependency refuses a scope without a dependency
// level.
dependencyScope newDependencyScope() {
  dependencyScope out;
  out.Scope = std::make_shared<mast::Scope>(mast::NewScopeWithOverloadedFunctions());
  out.Scope->MarkGlobal();
  out.Scope->MarkDependency();
  return out;
}

dependencyScope dependencyScope::Clone() const {
  dependencyScope out;
  // A null Scope stays null in the copy. The list below copies shared pointers, so both sides
  // refer to the same library objects.
  if (Scope != nullptr) out.Scope = std::make_shared<mast::Scope>(Scope->Clone());
  out.Dependencies = Dependencies;
  return out;
}

void dependencyScope::addDependency(const std::shared_ptr<mast::Dependency>& dependency) {
  // A default-constructed dependencyScope has a null Scope and ends up here. Checking before
  // either change keeps the scope and the list in step.
  if (Scope == nullptr || !Scope->HasDependencyLevel()) {
    base::Raise("cannot add dependency as there is no dependency scope level");
  }
  Scope->AddDependency(dependency->Packages);
  Dependencies.push_back(dependency);
}

loadDependenciesResult loadDependencies(const std::string& cachePath, const std::string& dataPath,
                                        bool loadStandardLibrary, bool fetchDependencies) {
  (void)dataPath;
  loadDependenciesResult out;
  out.scope = newDependencyScope();
  if (loadStandardLibrary) {
    auto stdlib = Dependency(cachePath, model::language::LanguageJava, StandardLibraryDependencyName);
    // On failure the caller gets err beside a scope that holds no library, and the request to
    // fetch is not looked at, so err has to be checked before the scope is used.
    if (!stdlib.ok()) {
      out.err = stdlib.err;
      return out;
    }
    out.scope.addDependency(stdlib.value);
  }
  // This goes into problems and leaves err null, so the scope built above stays usable.
  if (fetchDependencies) {
    out.problems.push_back(std::make_shared<errs::Problem>(
        nullptr, "fetching the dependencies of Java projects is unsupported: only the standard library is loaded",
        errs::ProblemSeverityWarning));
  }
  return out;
}

}  // namespace quillmark::language::java::symbol
