/*
 * Fetches a project's libraries through Maven into the cache and unpacks their sources.
 * FetchDependencies writes a settings file that makes the cache's "maven" folder the local
 * repository, runs "dependency:sources" to fill it, then parses the output of "dependency:list" to
 * learn which archives to look for. extractArtifacts takes these libraries one by one and tries
 * the snapshot repository when a snapshot's source archive is missing. A failure of the set-up or
 * of a Maven run ends the fetch, while a missing archive or a failed unpacking is a problem of its
 * library alone.
 */
#include "language/java/build/maven/maven.h"

#include <openssl/evp.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "base/file.h"
#include "base/pretty.h"
#include "http/client/client.h"
#include "language/fileutil.h"
#include "language/java/build/maven/artifact.h"
#include "log/log.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/project/settings.h"

namespace quillmark::language::java::build::maven {
namespace {

namespace fs = std::filesystem;
using base::ErrorPtr;
using base::PrettyValue;
using dependency::FetchResult;
using dependency::Location;
using model::errors::NewInternalError;

// The cache path is put into an XML element, where a folder named "a&b" would otherwise make the
// settings file malformed.
std::string xmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

base::DataPtr textList(const std::vector<std::string>& texts) {
  std::vector<PrettyValue> elements;
  for (const std::string& text : texts) elements.push_back(PrettyValue::String(text));
  return base::MakeData(PrettyValue::List("[]string", std::move(elements)));
}

base::DataPtr record(std::vector<PrettyValue::Field> fields) {
  return base::MakeData(PrettyValue::Record("", std::move(fields)));
}

// Takes an error code so that nothing is thrown; a path that cannot be examined counts as no file.
bool isFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The SHA-1 of a file in lower-case hexadecimal.
base::Result<std::string> fileSHA1(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return base::NewError(base::Format("open %s: cannot read the file", path));
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (context == nullptr || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1) {
    return base::NewError("cannot compute a SHA-1 digest");
  }
  std::vector<char> buffer(1 << 16);
  // The last read is usually short and sets the fail state, yet its bytes still count, hence the
  // look at gcount(). A file of 150000 bytes is digested in pieces of 65536, 65536 and 18928.
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(in.gcount()));
  }
  // The loop ends in the same way at the end of the file and on a read error; only the bad state
  // tells the two apart.
  if (in.bad()) return base::NewError(base::Format("read %s: cannot read the file", path));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), digest, &length);
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // The high half of the byte comes first: 0xa7 becomes "a7". The 20 bytes of a SHA-1 give 40
    // characters.
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 15];
  }
  return text;
}

// The digest a ".sha1" file publishes: its first word, in lower case.
std::string publishedDigest(std::string_view body) {
  size_t start = body.find_first_not_of(" \t\r\n");
  // A blank body gives an empty digest, which equals no computed one, so the archive is refused.
  if (start == std::string_view::npos) return "";
  size_t end = body.find_first_of(" \t\r\n", start);
  std::string word(body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

// Fetches the source archive of a snapshot library that Maven could not
// supply from the snapshot repository. The archive takes its place in the
// cache only when it matches the SHA-1 the repository publishes beside it.
ErrorPtr resolveSnapshotSources(const std::string& cachePath, const Artifact& artifact) {
  auto document = http::client::GetBody(artifact.RemoteSnapshotMetadataPath());
  if (!document.ok()) return document.err;
  auto metadata = DecodeMetadata(document.value);
  if (!metadata.ok()) return metadata.err;
  for (const SnapshotVersion& version : metadata.value.Versioning.SnapshotVersions) {
    // The first "sources" entry decides: each path below returns, and later entries are not tried.
    if (version.Classifier != "sources") continue;
    const std::string url = artifact.RemoteSnapshotArtifact(version);
    // Fetched before the archive, so that nothing is downloaded when there is no digest to compare
    // with.
    auto published = http::client::GetBody(url + ".sha1");
    if (!published.ok()) return published.err;
    const std::string archive = cachePath + "/" + artifact.SourcePath();
    // Downloaded under another name, because extractArtifacts takes a file at the final path as
    // ready to unpack.
    const std::string unchecked = archive + ".unchecked";
    if (ErrorPtr err = http::client::DownloadFile(url, unchecked); err != nullptr) return err;
    auto digest = fileSHA1(unchecked);
    std::error_code ec;
    if (digest.ok() && digest.value != publishedDigest(published.value)) {
      // The mismatch becomes the error of the digest itself and so shares the removal below with a
      // failed read.
      digest.err = base::NewError(base::Format("%s: its SHA-1 %s is not the published %q", url, digest.value,
                                               publishedDigest(published.value)));
    }
    if (digest.ok()) fs::rename(unchecked, archive, ec);
    if (!digest.ok() || ec) {
      // A separate code, so that the removal does not overwrite the rename's error, which is still
      // to be returned.
      std::error_code removal;
      fs::remove(unchecked, removal);
      return digest.ok() ? base::PathError("rename", unchecked, ec) : digest.err;
    }
    return nullptr;
  }
  // Reached when the metadata lists no "sources" entry.
  return model::errors::ErrNoSuchFileOrDirectory;
}

// Unpacks the source archive of every artifact beside it. A failure of the
// unpacking folder itself ends the fetch; everything else is a problem of
// its library.
FetchResult extractArtifacts(const std::string& cachePath, const std::vector<Artifact>& artifacts,
                             std::vector<ErrorPtr> problems) {
  FetchResult result;
  result.Problems = std::move(problems);
  for (const Artifact& artifact : artifacts) {
    // Added before anything can fail, with an empty source path: a library without sources still
    // keeps its binary. The last line of the loop fills in the path once the unpacking has
    // succeeded.
    result.Locations.emplace_back(artifact.BinaryPath(), "");
    const std::string archive = cachePath + "/" + artifact.SourcePath();
    if (!isFile(archive) && artifact.IsSnapshot()) {
      log::Infof("Trying to resolve missing source files for snapshot dependency %s", artifact.ArtifactPath());
      // A failure is only logged here. The second look for the archive below decides, and it
      // records the problem for snapshots and releases alike.
      if (ErrorPtr err = resolveSnapshotSources(cachePath, artifact); err != nullptr) {
        log::Infof("Resolving missing source files for snapshot dependency %s unsuccessful", artifact.ArtifactPath());
        log::Debugf("%v", err);
      }
    }
    if (!isFile(archive)) {
      // Maven leaves such a marker where a download has failed. It changes only the log message,
      // not the outcome.
      const std::string marker = archive + ".lastUpdated";
      if (isFile(marker)) {
        log::Infof("Skipping missing source JAR %s because %s exists", artifact.SourcePath(), marker);
      } else {
        log::Infof("Skipping missing source JAR %s", artifact.SourcePath());
      }
      result.Problems.push_back(
          NewInternalError(model::errors::ErrNoSuchFileOrDirectory, base::MakeData(artifact.SourcePath())));
      continue;
    }

    log::Infof("Unpacking %s JAR source code to %s", artifact.SourcePath(), artifact.SourceDirectory());
    const std::string directory = cachePath + "/" + artifact.SourceDirectory();
    std::error_code ec;
    // Clears what an earlier fetch unpacked, so that files gone from the archive do not linger. A
    // folder that does not exist is no error.
    fs::remove_all(directory, ec);
    if (ec) {
      result.Err = base::PathError("unlinkat", directory, ec);
      return result;
    }
    auto mode = model::project::NewFolderMode(cachePath);
    if (!mode.ok()) {
      result.Err = mode.err;
      return result;
    }
    // The folder has to exist before the command starts, since it is the command's working
    // directory.
    if (ErrorPtr err = fileutil::MkdirAll(directory, mode.value); err != nullptr) {
      result.Err = err;
      return result;
    }

    executil::Command command;
    // "jar xf" unpacks into its working directory, so the target is given as Directory and the
    // archive by its path from there: from lib-1.0-sources it is ../lib-1.0-sources.jar.
    command.Cmd = {"jar", "xf", "../" + fs::path(archive).filename().string()};
    command.Directory = directory;
    command.Capture = true;
    auto run = executil::Run(command);
    if (!run.ok()) {
      // A failed run may carry no result at all; its two outputs are then reported as empty.
      const executil::ExecutionResult output = run.value.value_or(executil::ExecutionResult{});
      result.Problems.push_back(
          NewInternalError(run.err, record({{"CachePath", PrettyValue::String(cachePath)},
                                            {"SourceJAR", PrettyValue::String(artifact.SourcePath())},
                                            {"SourceDirectory", PrettyValue::String(artifact.SourceDirectory())},
                                            {"StdOut", PrettyValue::String(output.StdOut)},
                                            {"StdErr", PrettyValue::String(output.StdErr)}})));
      continue;
    }
    // A failure here is reported, but the unpacked sources are still recorded as usable.
    if (ErrorPtr err = model::project::WriteProjectConfigurationWithFetchDependenciesToJSON(directory);
        err != nullptr) {
      result.Problems.push_back(err);
    }
    result.Locations.back().SourcePath = artifact.SourceDirectory();
  }
  return result;
}

}  // namespace

// The folder has to be the one that Artifact's cache paths begin with, or the archives Maven
// stores would not be found afterwards.
std::string SettingsFileContent(const std::string& cachePath) {
  return "<settings>\n\t<localRepository>" + xmlEscape(fileutil::JoinPath(cachePath, "maven")) +
         "</localRepository>\n</settings>\n";
}

// On failure the error is wrapped with the full command line, while the value is left as it was,
// so the caller can still show what Maven printed.
base::Result<std::optional<executil::ExecutionResult>> Run(const std::string& settingsPath, const std::string& pomPath,
                                                           const std::string& goal, base::Duration timeout) {
  executil::Command command;
  command.Cmd = {"mvn", "--settings", settingsPath, "--file", pomPath, "--batch-mode", goal};
  std::string arguments;
  for (const std::string& argument : command.Cmd)
    arguments += (arguments.empty() ? "" : " ") + base::Format("%q", argument);
  log::Debugf("Running [%s]", arguments);
  // Maven's error output joins StdOut, the one text that is logged and parsed afterwards.
  command.CombineOutput = true;
  command.Timeout = timeout;
  auto run = executil::Run(command);
  // Logged before the error check, so the output of a failed run is kept too.
  if (run.value.has_value()) log::Debugf("%s", run.value->StdOut);
  if (!run.ok()) {
    run.err = NewInternalError(run.err, textList(command.Cmd));
    log::Errorf("%v", run.err);
  }
  return run;
}

ErrorPtr DownloadDependencies(const std::string& settingsPath, const std::string& pomPath, base::Duration timeout) {
  auto run = Run(settingsPath, pomPath, "dependency:sources", timeout);
  if (!run.ok()) {
    log::Errorf("Cannot download dependencies: %s\n%s", run.err, run.value.has_value() ? run.value->StdOut : "");
  }
  return run.err;
}

FetchResult FetchDependencies(const std::string& cachePath, const std::string& pomPath, base::Duration timeout) {
  FetchResult result;
  const std::string repository = fileutil::JoinPath(cachePath, "maven");
  auto mode = model::project::NewFolderMode(cachePath);
  if (!mode.ok()) {
    result.Err = NewInternalError(mode.err, base::MakeData(cachePath));
    return result;
  }
  // Created before Maven runs because the settings file is placed inside it.
  if (ErrorPtr err = fileutil::MkdirAll(repository, mode.value); err != nullptr) {
    result.Err = NewInternalError(err, base::MakeData(repository));
    return result;
  }
  const std::string settings = repository + "/maven-settings.xml";
  auto fileMode = model::project::NewFileMode(settings);
  if (!fileMode.ok()) {
    result.Err = NewInternalError(fileMode.err, base::MakeData(settings));
    return result;
  }
  if (ErrorPtr err = fileutil::WriteFile(settings, SettingsFileContent(cachePath), fileMode.value); err != nullptr) {
    result.Err = NewInternalError(err, base::MakeData(settings));
    return result;
  }
  // Has to precede the listing and the unpacking, which expects the source archives to be in the
  // local repository already. A failed download ends the fetch before anything is listed.
  if (ErrorPtr err = DownloadDependencies(settings, pomPath, timeout); err != nullptr) {
    result.Err = err;
    return result;
  }
  // The timeout applies to each run by itself, so the two runs together may take twice as long.
  auto listed = Run(settings, pomPath, "dependency:list", timeout);
  if (!listed.ok()) {
    result.Err = listed.err;
    return result;
  }
  // Without a result the parser gets an empty text, which yields no artifacts and no error.
  DependencyList list = ParseDependencyList(listed.value.has_value() ? listed.value->StdOut : "");
  if (list.Err != nullptr) {
    result.Err = list.Err;
    return result;
  }
  // The parser's problems are handed on and come first in the result, followed by those of the
  // unpacking.
  return extractArtifacts(cachePath, list.Artifacts, std::move(list.Problems));
}

}  // namespace quillmark::language::java::build::maven
