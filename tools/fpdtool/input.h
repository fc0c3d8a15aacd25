// SPDX-License-Identifier: Apache-2.0
// How fpdtool takes the plan documents it is given: no larger than a limit (--max-size-mb, else the
// FPDTOOL_MAX_SIZE_MB environment variable, else 1024 MB), and what it says when one is not a plan
// or cannot be read, in the interface language (Chinese under a Chinese locale, else English).
#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

// The option's or variable's text as a limit in bytes: a whole number of MB from 1 on; none for
// anything else.
std::optional<uint64_t> ParseSizeLimitMB(const QString& text);
// FPDTOOL_MAX_SIZE_MB when it is set (none when it is set to something that is not a limit), else
// the engine's default.
std::optional<uint64_t> SizeLimitFromEnvironment();

// The line for stderr when reading the document at path failed because it is not a plan document or
// the file cannot be read at all ("fpdtool: ...\n"); empty for other errors (a damaged plan, a failed
// write), which keep their own messages.
std::string InputFailureLine(const std::exception& error, const std::filesystem::path& path);
