// Placeholder bodies of the driver: they log the start of a run, as the
// driver does, and find nothing.
#include "cmd/quillmark-local/generate/generate.h"

#include "log/log.h"

namespace quillmark::cmd::quillmark_local::generate {

base::Result<model::Result> UnitTests(const Generator& generator, const model::AnalyzeFilters&, const std::string&,
                                      FileUpdatePolicy) {
  log::Infof("Analyzing workspace %s", generator.WorkspacePath);
  return model::Result{};
}

base::Result<std::optional<model::ast::location::FileLocation>> UnitTestSkeletons(const Generator& generator,
                                                                                   const model::AnalyzeFilters&,
                                                                                   model::UnitTestStyle) {
  log::Infof("Analyzing workspace %s", generator.WorkspacePath);
  return std::optional<model::ast::location::FileLocation>();
}

}  // namespace quillmark::cmd::quillmark_local::generate
