// SPDX-License-Identifier: Apache-2.0
// Whole-file reading and writing for documents and pictures. Failures raise EPlatformError with a
// message naming the file and the system's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/errors.h"

// The most a document read takes unless told otherwise: far above any plan the picture budget
// allows, far below what would exhaust a small machine.
constexpr uint64_t kDefaultMaxDocumentBytes = uint64_t{1} << 30;

// Why a file could not be read whole.
enum class TFileReadFailure {
    frCannotOpen, // missing, not permitted, ...: the system's error says which
    frDirectory,
    frDevice,
    frSocket,
    frTooLarge, // beyond the reader's limit; a stream is given up once it passes it
    frReadFailed,
};

// A file that could not be read, with what it is and the system's error (0 when there is none).
class EFileReadError : public EPlatformError
{
public:
    EFileReadError(TFileReadFailure failure, const std::filesystem::path& path, int systemError,
                   uint64_t limit = 0);
    TFileReadFailure Failure() const { return fFailure; }
    const std::filesystem::path& Path() const { return fPath; }
    int SystemError() const { return fSystemError; }
    // The limit passed, for frTooLarge.
    uint64_t Limit() const { return fLimit; }

private:
    TFileReadFailure fFailure;
    std::filesystem::path fPath;
    int fSystemError;
    uint64_t fLimit;
};

struct TFileReadLimits
{
    uint64_t MaxBytes = kDefaultMaxDocumentBytes;
    // Given the first StartBytes of the file (fewer when it is shorter) before anything more is read;
    // it raises to refuse the file. A document's signature is checked here, so that a wrong file
    // costs a few bytes whatever its size.
    size_t StartBytes = 0;
    std::function<void(std::span<const uint8_t> start)> CheckStart;
};

// The whole content of the file, held once: after its start is checked, a regular file larger than
// the limit is refused unread and one within it is read into one buffer of its size.
// A pipe or FIFO (`<(...)`) is read to its end or until it passes the limit; a FIFO nobody writes
// to reads as empty instead of blocking. Folders, devices (a terminal or /dev/zero would never
// end) and sockets are refused by what they are. Failures raise EFileReadError.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, const TFileReadLimits& limits = {});
// Writes the bytes to a temporary file in the same folder (".<name>.saving-XXXXXX"), flushes it to
// the disk and renames it over the target only then: a failed write leaves the previous file untouched
// and removes its temporary file, and the message gives the system's reason ("No space left on
// device"). A save first removes what stopped saves of the same document left: this user's files of
// that name that no running save holds locked. A symbolic link is followed, so the file it names is
// replaced; a document that exists keeps its permissions, and one the user cannot write is refused.
void WriteFileAtomically(const std::filesystem::path& path, const uint8_t* data, size_t size);
