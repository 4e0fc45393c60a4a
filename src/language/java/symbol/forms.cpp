// The table of the statement and expression forms translated in files of
// their own.
#include "language/java/symbol/statements.h"

namespace quillmark::language::java::symbol {

formHandlers& defaultFormHandlers() {
  static formHandlers handlers = [] {
    formHandlers h;
    // One line per file that translates forms, e.g. registerLoopHandlers(h);
    registerLoopHandlers(h);
    registerSwitchHandlers(h);
    registerTryHandlers(h);
    registerArrayHandlers(h);
    registerCreationHandlers(h);
    registerLambdaHandlers(h);
    registerLocalClassHandlers(h);
    return h;
  }();
  return handlers;
}

}  // namespace quillmark::language::java::symbol
