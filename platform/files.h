// Whole-file reading and writing for documents and pictures. Failures raise EPlatformError with a
// message naming the file and the system's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

// The whole content of the file.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
// Writes the bytes to a temporary file in the same folder, flushes it and renames it over the
// target only then: a failed write leaves the previous file untouched (QSaveFile).
void WriteFileAtomically(const std::filesystem::path& path, const uint8_t* data, size_t size);
