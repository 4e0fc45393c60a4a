// What the process entry does before the command line is parsed: hiding of
// sensitive information, the reduction of the environment to the allowed
// variables, and the switches the entry gives the root command.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "model/project.h"

namespace quillmark::main {

// The allowed variable names in upper case: the fixed list (general and
// locale, Windows system and profile, compilers, Go, Java, the two
// directories the asset installation sets), PATH, and the variables that
// back options.
[[nodiscard]] const std::vector<std::string>& AllowedEnvironmentVariables();

// Replaces the process environment by the entries whose upper-cased name is
// allowed, each under its own spelling and with its value unchanged, in the
// order of the environment. Entries without "=" and entries whose name is
// empty are dropped. Returns "Cannot set environment variable: %s" when a
// variable cannot be set; the variables set before stay, the rest is gone.
// Not thread-safe: run it before the process starts threads.
[[nodiscard]] base::ErrorPtr WhitelistEnvironmentVariables();

// The process entry's start-up: switches on the hiding of sensitive
// information and filters the environment. On a failure the error's text
// goes to standard error (no line feed) and the process exits with status 1.
void StartProcess();

// The switches the entry gives the root command.
[[nodiscard]] model::ProjectConfigurationFeatureFlags EntryFeatureFlags();

}  // namespace quillmark::main
