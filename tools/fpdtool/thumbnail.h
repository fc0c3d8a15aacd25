// SPDX-License-Identifier: Apache-2.0
// Thumbnails of plan documents for file managers: the desktop's thumbnailer runs
// "fpdtool thumbnail IN OUT.png SIZE" for each plan it shows. File managers hand it whatever lies in
// a folder, so the command runs under limits of its own (see ThumbnailLimits) besides the reader's.
#pragma once

#include <cstdint>
#include <filesystem>

class TGraphControl;

// The sizes a thumbnail may be asked for: the desktop asks 128, 256, 512 or 1024.
constexpr int kMinThumbnailSize = 1;
constexpr int kMaxThumbnailSize = 1024;

// Larger files are not plans anyone drew; they are refused before they are read.
constexpr std::uintmax_t kMaxThumbnailInputBytes = std::uintmax_t{64} << 20;

// Draws the whole plan fitted into size x size pixels on white, its longer side size pixels long (an
// empty plan gives a white square), and writes it to out as PNG, whole or not at all. Raises
// EPlatformError when the file cannot be written.
void SaveThumbnail(TGraphControl& graph, const std::filesystem::path& out, int size);

// Limits for the rest of the process: it ends with exit code 1 and a message once it has run for
// seconds (a document that hangs the reader), and allocations beyond addressBytes fail (a document
// that balloons), except in builds under AddressSanitizer, which reserves address space of its own.
void ThumbnailLimits(unsigned seconds, std::uint64_t addressBytes);
