// What the tests that load Java trees with the built FrontendJava.jar share:
// the parser program and a saved standard library, a project record, and
// the problems as one line each.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "language/cache.h"
#include "language/java/ast/frontend.h"
#include "model/analyze.h"
#include "model/ast/package.h"
#include "model/project.h"

namespace quillmark::language::java::symbol::testing {

// Finds the parser program (QUILLMARK_JAVA_JAR_PATH, the build's by default)
// and saves library as the standard library in the cache.
inline base::ErrorPtr PrepareLoading(const std::string& jarDir, const std::string& cachePath,
                                     const std::shared_ptr<model::ast::Dependency>& library) {
  ::setenv("QUILLMARK_JAVA_JAR_PATH", jarDir.c_str(), 0);
  if (auto err = ast::InitJARFilePaths()) return err;
  return SaveDependency(cachePath, "java", "stdlib", library);
}

inline std::shared_ptr<model::AnalyzeProject> NewLoadingProject() {
  auto project = std::make_shared<model::AnalyzeProject>();
  project->Project = std::make_shared<model::Project>();
  project->Project->Name = "project";
  project->Project->Configuration = std::make_shared<model::ProjectConfiguration>();
  project->Fetch = project->Project->ProjectFetch();
  return project;
}

// "file: first line of the problem" per problem ("" for a problem without
// file).
inline std::vector<std::string> ProblemTexts(const std::vector<base::ErrorPtr>& problems) {
  std::vector<std::string> out;
  for (const auto& p : problems) {
    std::string file;
    if (auto a = model::AsAnalyzeProblem(p); a != nullptr && a->Origin.File != nullptr) file = a->Origin.File->Path;
    std::string text = base::ErrorText(p);
    out.push_back(file + ": " + text.substr(0, text.find('\n')));
  }
  return out;
}

}  // namespace quillmark::language::java::symbol::testing
