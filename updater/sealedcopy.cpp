// SPDX-License-Identifier: Apache-2.0
#include "updater/sealedcopy.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "updater/utils.h"

namespace {

// The message is built from the current errno, so this must be called right after the failing
// system call.
std::string Why(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

// Closes its descriptor on every exit from FromFile, throws included; setting fd to -1 gives
// ownership up.
struct TDescriptor
{
    int fd = -1;
    ~TDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // A write interrupted by a signal is retried; a zero-byte write counts as failure so the
        // loop cannot spin.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

TSealedCopy TSealedCopy::FromFile(const std::string& path, uint64_t maxSize)
{
    // No links followed and no waiting on a pipe put in the file's place.
    TDescriptor in{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
    if (in.fd < 0)
        throw EUpdaterError(Why("Cannot open", path));
    struct stat st = {};
    if (::fstat(in.fd, &st) != 0)
        throw EUpdaterError(Why("Cannot read", path));
    if (!S_ISREG(st.st_mode))
        throw EUpdaterError(path + " is not a regular file");
    if (static_cast<uint64_t>(st.st_size) > maxSize)
        throw EUpdaterError(path + " has more than " + std::to_string(maxSize) + " bytes");

    // Sealing has to be allowed when the memory file is created for seals to be added later; the
    // file lives only as long as its descriptors.
    TDescriptor out{::memfd_create("novelta-installer", MFD_CLOEXEC | MFD_ALLOW_SEALING)};
    if (out.fd < 0)
        throw EUpdaterError(Why("Cannot make a private copy of", path));
    std::array<char, 64 * 1024> buffer{};
    uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EUpdaterError(Why("Cannot read", path));
        if (n == 0)
            break;
        total += static_cast<uint64_t>(n);
        // The file may grow while it is read: the limit holds for what is read, not what stat said.
        if (total > maxSize)
            throw EUpdaterError(path + " has more than " + std::to_string(maxSize) + " bytes");
        if (!WriteAll(out.fd, buffer.data(), static_cast<size_t>(n)))
            throw EUpdaterError(Why("Cannot make a private copy of", path));
    }
    // F_SEAL_SEAL forbids any further change to the seals, so with the other three the contents
    // stay fixed for every holder of the descriptor.
    if (::fcntl(out.fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
        throw EUpdaterError(Why("Cannot seal the private copy of", path));

    TSealedCopy copy;
    // An empty file gets no mapping, since mmap refuses a zero length; Bytes() then yields an
    // empty view.
    if (total > 0) {
        void* data = ::mmap(nullptr, static_cast<size_t>(total), PROT_READ, MAP_SHARED, out.fd, 0);
        if (data == MAP_FAILED)
            throw EUpdaterError(Why("Cannot read the private copy of", path));
        copy.fData = static_cast<const char*>(data);
        copy.fSize = static_cast<size_t>(total);
    }
    // Ownership passes to the copy; setting out.fd to -1 keeps TDescriptor from closing it.
    copy.fDescriptor = std::exchange(out.fd, -1);
    return copy;
}

TSealedCopy::TSealedCopy(TSealedCopy&& other) noexcept
    : fDescriptor(std::exchange(other.fDescriptor, -1)), fData(std::exchange(other.fData, nullptr)),
      fSize(std::exchange(other.fSize, 0))
{
}

TSealedCopy& TSealedCopy::operator=(TSealedCopy&& other) noexcept
{
    // Without this check a self-move would release the very descriptor and mapping being moved.
    if (this != &other) {
        Reset();
        fDescriptor = std::exchange(other.fDescriptor, -1);
        fData = std::exchange(other.fData, nullptr);
        fSize = std::exchange(other.fSize, 0);
    }
    return *this;
}

TSealedCopy::~TSealedCopy()
{
    Reset();
}

void TSealedCopy::Reset() noexcept
{
    if (fData)
        ::munmap(const_cast<char*>(fData), fSize);
    if (fDescriptor >= 0)
        ::close(fDescriptor);
    fDescriptor = -1;
    fData = nullptr;
    fSize = 0;
}

std::string TSealedCopy::ExecPath() const
{
    // In a forked child, self names the child, whose inherited descriptor has the same number.
    return "/proc/self/fd/" + std::to_string(fDescriptor);
}

bool TSealedCopy::IsElfProgram() const
{
    // The literal is split so the hex escape ends at 7f instead of taking the E as another hex
    // digit.
    return Bytes().starts_with("\x7f"
                               "ELF");
}
