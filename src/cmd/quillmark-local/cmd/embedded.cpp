// The read-only file tree of stored files.
#include "cmd/quillmark-local/cmd/embedded.h"

namespace quillmark::cmd::quillmark_local::cmd {
namespace {

base::ErrorPtr notExist(std::string_view path) {
  return base::NewError("open " + std::string(path) + ": file does not exist");
}

}  // namespace

FileTree::FileTree(const std::vector<File>& files) {
  for (const File& f : files) add(f.path, f.data);
}

FileTree::FileTree(const std::map<std::string, std::string>& files) {
  // The view must point at the owned copy. A deque keeps references to its elements valid as it
  // grows at the end, which a vector would not.
  for (const auto& [path, data] : files) add(path, owned_.emplace_back(data));
}

void FileTree::add(const std::string& path, std::string_view data) {
  files_[path] = data;
  // Every prefix is a folder holding the next element; "" is the top.
  std::string child = path;
  // Climbs from the file to the top: "static/bin/x" puts "x" into "static/bin", "bin" into
  // "static" and "static" into "". The sets absorb folders that several files share.
  for (size_t slash = child.rfind('/');; slash = child.rfind('/')) {
    std::string parent = slash == std::string::npos ? "" : child.substr(0, slash);
    folders_[parent].insert(child.substr(slash == std::string::npos ? 0 : slash + 1));
    if (slash == std::string::npos) break;
    child = parent;
  }
}

base::Result<std::string_view> FileTree::ReadFile(std::string_view path) const {
  auto it = files_.find(path);
  if (it == files_.end()) return notExist(path);
  return it->second;
}

base::ErrorPtr FileTree::Walk(const std::string& root, const Visit& visit) const {
  // Checked up front because walk takes any path that is not a folder for a file and would visit a
  // missing root.
  if (files_.find(root) == files_.end() && folders_.find(root) == folders_.end()) return notExist(root);
  return walk(root, visit);
}

base::ErrorPtr FileTree::walk(const std::string& path, const Visit& visit) const {
  auto folder = folders_.find(path);
  if (folder == folders_.end()) return visit(path, false);
  if (base::ErrorPtr err = visit(path, true); err != nullptr) return err;
  for (const std::string& name : folder->second) {
    // At the top the name stands alone, so that paths get no leading "/" and match the stored
    // keys.
    if (base::ErrorPtr err = walk(path.empty() ? name : path + "/" + name, visit); err != nullptr) return err;
  }
  return nullptr;
}

}  // namespace quillmark::cmd::quillmark_local::cmd
