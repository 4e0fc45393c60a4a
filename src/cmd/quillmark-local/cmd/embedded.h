// A read-only tree of stored files ("/"-separated paths, folders implied by
// the files' paths), and the program's own stored assets.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/result.h"

namespace quillmark::cmd::quillmark_local::cmd {

class FileTree {
 public:
  struct File {
    std::string path;
    std::string_view data;  // must outlive the tree unless the tree owns it
  };

  FileTree() = default;
  // A tree over data that lives elsewhere (the program's stored assets).
  explicit FileTree(const std::vector<File>& files);
  // A tree that owns copies of the contents (tests).
  explicit FileTree(const std::map<std::string, std::string>& files);
  FileTree(const FileTree&) = delete;
  FileTree& operator=(const FileTree&) = delete;

  // The content of a file; "open <path>: file does not exist" otherwise.
  [[nodiscard]] base::Result<std::string_view> ReadFile(std::string_view path) const;

  // Visits root (a folder or a file) and everything below it, depth first,
  // the entries of each folder in lexical order and each folder before its
  // contents. The first error of visit ends the walk and is returned; a
  // missing root is "open <root>: file does not exist".
  using Visit = std::function<base::ErrorPtr(const std::string& path, bool isFolder)>;
  [[nodiscard]] base::ErrorPtr Walk(const std::string& root, const Visit& visit) const;

 private:
  void add(const std::string& path, std::string_view data);
  [[nodiscard]] base::ErrorPtr walk(const std::string& path, const Visit& visit) const;

  std::map<std::string, std::string_view, std::less<>> files_;
  std::map<std::string, std::set<std::string>, std::less<>> folders_;  // folder -> entry names
  std::deque<std::string> owned_;
};

// The stored assets built into this program, gzip-compressed below
// "static/", with "static/permissions" and "static/checksums".
[[nodiscard]] const FileTree& EmbeddedFiles();

}  // namespace quillmark::cmd::quillmark_local::cmd
