// Per-scope-level record of whether the last access to each variable was a
// read or a write, kept by every execution path.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/persistent.h"
#include "base/result.h"
#include "model/ast/node.h"

namespace quillmark::model::ast {
class Scope;
}

namespace quillmark::model::ast::flow {

enum accessKind : uint32_t {
  accessKindNone = 0,
  accessKindRead = 1,
  accessKindWrite = 2,
};

// The maps are persistent: every path keeps a record and forks copy it, so a
// copy shares them and a write copies only the entries on its way.
struct scopeLevel {
  base::PersistentMap<std::string, accessKind> lastAccess;
  base::PersistentMap<std::string, std::string> aliasToIdentifier;
};

// Only the innermost level is ever read or written; a level's records vanish
// when it is popped. The scope arguments are not used.
class DataAccess {
 public:
  DataAccess() : scopes(1) {}

  void Push() { scopes.emplace_back(); }
  // Raises "cannot remove last scope level" when one level is left.
  void Pop();
  // An independent copy: later changes to either copy do not show in the
  // other. O(levels): the levels' maps are shared until written.
  [[nodiscard]] DataAccess Clone() const { return *this; }

  // Record a read / write of the identifier or variable that n names. Any
  // other node fails with ErrUnsupportedASTNode and records nothing.
  [[nodiscard]] ErrorPtr Read(Scope& scope, const NodePtr& n);
  [[nodiscard]] ErrorPtr Write(Scope& scope, const NodePtr& n);
  // Whether the last access recorded for n's name is a read (false on error).
  [[nodiscard]] base::Result<bool> IsLastAccessRead(Scope& scope, const NodePtr& n) const;
  // From now on alias stands for original in the innermost level. One step
  // only: an alias of an alias is not followed.
  void RegisterAlias(const std::string& alias, const std::string& original);

  [[nodiscard]] size_t Levels() const { return scopes.size(); }

 private:
  [[nodiscard]] std::string resolveAlias(const std::string& name) const;
  [[nodiscard]] ErrorPtr setLastAccess(const NodePtr& n, accessKind kind);

  std::vector<scopeLevel> scopes;
};

[[nodiscard]] DataAccess NewDataAccess();

// The name of an Identifier or Variable; ErrUnsupportedASTNode otherwise.
[[nodiscard]] base::Result<std::string> extractIdentifier(const NodePtr& n);

}  // namespace quillmark::model::ast::flow
