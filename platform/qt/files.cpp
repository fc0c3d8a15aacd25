// SPDX-License-Identifier: Apache-2.0
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>

#include "platform/errors.h"

namespace {

std::string Quoted(const std::filesystem::path& path)
{
    std::string quoted(1, '"');
    quoted += path.string();
    quoted += '"';
    return quoted;
}

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int error)
{
    throw EPlatformError(std::string(what) + " " + Quoted(path) + ". " + std::strerror(error));
}

// The file a save replaces: symbolic links are followed, so that saving through a link updates the
// file it names instead of putting a plain file in the link's place.
std::filesystem::path SaveTarget(const std::filesystem::path& path)
{
    std::filesystem::path target = path;
    std::error_code ec;
    for (int depth = 0; depth < 40 && std::filesystem::is_symlink(target, ec); ++depth) {
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec)
            break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

// Temporary files of a save are ".<name>.saving-XXXXXX" beside the document: hidden, named after the
// document they belong to, and told apart from any file a user would keep by the fixed middle part.
const std::string kTempInfix = ".saving-";
constexpr size_t kTempSuffixLength = 6;

std::string TempPrefix(const std::filesystem::path& target)
{
    std::string prefix(1, '.');
    prefix += target.filename().string();
    prefix += kTempInfix;
    return prefix;
}

bool IsTempSuffix(std::string_view s)
{
    return s.size() == kTempSuffixLength && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// Removes what earlier saves of this document left when they were stopped between writing and
// renaming. Only regular files of this user with the document's temporary name go, and only when no
// save holds them: a save keeps its temporary file locked until it is renamed, so a save of the same
// document running at the same time in another process keeps its file.
void RemoveStaleTempFiles(const std::filesystem::path& folder, const std::string& prefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix ||
            !IsTempSuffix(name.substr(prefix.size())))
            continue;
        const std::filesystem::path stale = folder / std::string(name);
        const int fd = ::open(stale.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held = {}, named = {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(stale.c_str(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(stale.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// Creates and locks a new temporary file for the document (as mkstemp does, but with the mode a new
// file gets from the user's umask). Answers the descriptor, or -1 with errno set.
int CreateTempFile(const std::filesystem::path& folder, const std::string& prefix,
                   std::filesystem::path& made)
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (size_t i = 0; i < kTempSuffixLength; ++i)
            name += kChars[random() % (sizeof(kChars) - 1)];
        made = folder / name;
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Another save's clean-up may have taken the file between creating and locking it.
        struct stat st = {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// --- Reading -----------------------------------------------------------------------------------------

std::string ReadFailureMessage(TFileReadFailure failure, const std::filesystem::path& path, int error,
                               uint64_t limit)
{
    switch (failure) {
    case TFileReadFailure::frCannotOpen:
        return "Cannot open file " + Quoted(path) + ". " + std::strerror(error);
    case TFileReadFailure::frDirectory:
        return Quoted(path) + " is a folder, not a file";
    case TFileReadFailure::frDevice:
        return Quoted(path) + " is a device, not a file";
    case TFileReadFailure::frSocket:
        return Quoted(path) + " is a socket, not a file";
    case TFileReadFailure::frTooLarge:
        return Quoted(path) + " is larger than " + std::to_string(limit >> 20) +
               " MB, the most a document may be";
    case TFileReadFailure::frReadFailed:
        break;
    }
    return "Cannot read file " + Quoted(path) + ". " + std::strerror(error);
}

class TDescriptor
{
public:
    explicit TDescriptor(int fd) : fFd(fd) {}
    ~TDescriptor() { ::close(fFd); }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

private:
    int fFd;
};

// Reads until count bytes came or the end; answers how many came, or -1 with errno set.
ssize_t ReadFully(int fd, uint8_t* buffer, size_t count)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, buffer + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

EFileReadError::EFileReadError(TFileReadFailure failure, const std::filesystem::path& path, int systemError,
                               uint64_t limit)
    : EPlatformError(ReadFailureMessage(failure, path, systemError, limit)), fFailure(failure), fPath(path),
      fSystemError(systemError), fLimit(limit)
{
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, const TFileReadLimits& limits)
{
    // Not blocking while opening: a FIFO without a writer would hold the open for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat st = {};
        // A socket cannot be opened at all; say what it is rather than "No such device".
        if (::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            throw EFileReadError(TFileReadFailure::frSocket, path, error);
        throw EFileReadError(TFileReadFailure::frCannotOpen, path, error);
    }
    const TDescriptor file(fd);
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        throw EFileReadError(TFileReadFailure::frReadFailed, path, errno);
    if (S_ISDIR(st.st_mode))
        throw EFileReadError(TFileReadFailure::frDirectory, path, EISDIR);
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        throw EFileReadError(TFileReadFailure::frDevice, path, 0);
    if (S_ISSOCK(st.st_mode))
        throw EFileReadError(TFileReadFailure::frSocket, path, 0);
    // From here reads wait for a pipe's writer.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw EFileReadError(TFileReadFailure::frReadFailed, path, errno);

    // The start first: a file that is not what was asked for is refused for that, whatever its size.
    const uint64_t limit = limits.MaxBytes;
    std::vector<uint8_t> bytes(std::min<uint64_t>(limits.StartBytes, limit));
    ssize_t n = ReadFully(fd, bytes.data(), bytes.size());
    if (n < 0)
        throw EFileReadError(TFileReadFailure::frReadFailed, path, errno);
    bytes.resize(static_cast<size_t>(n));
    if (limits.CheckStart)
        limits.CheckStart(bytes);
    // A regular file's size is known: one beyond the limit is refused before the rest is read. Files
    // of /proc show 0 and are read as streams.
    const uint64_t known = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    if (known > limit)
        throw EFileReadError(TFileReadFailure::frTooLarge, path, 0, limit);
    if (bytes.size() < limits.StartBytes)
        return bytes; // the end came already

    if (known > bytes.size()) {
        // The one buffer the file needs; a file that grew since is read on as a stream below.
        const size_t start = bytes.size();
        bytes.resize(static_cast<size_t>(known));
        n = ReadFully(fd, bytes.data() + start, bytes.size() - start);
        if (n < 0)
            throw EFileReadError(TFileReadFailure::frReadFailed, path, errno);
        bytes.resize(start + static_cast<size_t>(n));
        if (bytes.size() < known)
            return bytes; // shrank while read
    }
    // A stream: appended in blocks, so memory follows what came and not what might come.
    uint8_t block[64 * 1024];
    for (;;) {
        n = ReadFully(fd, block, sizeof block);
        if (n < 0)
            throw EFileReadError(TFileReadFailure::frReadFailed, path, errno);
        if (n == 0)
            break;
        if (static_cast<uint64_t>(n) > limit - bytes.size())
            throw EFileReadError(TFileReadFailure::frTooLarge, path, 0, limit);
        bytes.insert(bytes.end(), block, block + n);
    }
    return bytes;
}

void WriteFileAtomically(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    const std::filesystem::path target = SaveTarget(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    struct stat existing = {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        Fail("Cannot create file", path, EISDIR);
    // A document the user made read-only stays as it is.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        Fail("Cannot create file", path, errno);

    const std::string prefix = TempPrefix(target);
    RemoveStaleTempFiles(folder, prefix);
    std::filesystem::path temp;
    const int fd = CreateTempFile(folder, prefix, temp);
    if (fd < 0)
        Fail("Cannot create file", path, errno);
    int error = 0;
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0)
        error = errno;
    if (!error && (!WriteAll(fd, data, size) || ::fsync(fd) != 0))
        error = errno;
    // Closing reports what a network file system could not store.
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlink(temp.c_str());
        Fail("Cannot write file", path, error);
    }
}
