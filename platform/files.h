// Whole-file reading and writing for documents and pictures. Failures raise EPlatformError with a
// message naming the file and the system's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

// The whole content of the file.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
// Writes the bytes to a temporary file in the same folder (".<name>.saving-XXXXXX"), flushes it to
// the disk and renames it over the target only then: a failed write leaves the previous file untouched
// and removes its temporary file, and the message gives the system's reason ("No space left on
// device"). A save first removes what stopped saves of the same document left: this user's files of
// that name that no running save holds locked. A symbolic link is followed, so the file it names is
// replaced; a document that exists keeps its permissions, and one the user cannot write is refused.
void WriteFileAtomically(const std::filesystem::path& path, const uint8_t* data, size_t size);
