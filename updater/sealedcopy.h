// SPDX-License-Identifier: Apache-2.0
// A private copy of a file that nobody can change any more: an anonymous memory file (memfd) sealed
// against writes, growth and shrinking. The installer is checked and run from such a copy, so that the
// bytes that run are the bytes that were checked, whatever happens to the saved file meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TSealedCopy
{
public:
    TSealedCopy() = default;
    // Copies the regular file at path; EUpdaterError when it cannot be read, is not a regular file
    // (a link, a pipe), holds more than maxSize bytes, or the copy cannot be sealed. Never reads more
    // than maxSize + 1 bytes of it.
    static TSealedCopy FromFile(const std::string& path, uint64_t maxSize);

    TSealedCopy(TSealedCopy&& other) noexcept;
    TSealedCopy& operator=(TSealedCopy&& other) noexcept;
    TSealedCopy(const TSealedCopy&) = delete;
    TSealedCopy& operator=(const TSealedCopy&) = delete;
    ~TSealedCopy();

    // The copied bytes, valid while this object lives.
    std::string_view Bytes() const { return {fData, fSize}; }
    // The memory file's descriptor (close-on-exec), owned by this object; -1 when empty.
    int Descriptor() const { return fDescriptor; }
    // A path that names the copy to an exec in a child of this process that still holds Descriptor().
    std::string ExecPath() const;
    // Whether the copy is an ELF program, which the kernel reads through the descriptor during the
    // exec alone. Anything else (a "#!" script, a format of binfmt_misc) is opened again by its
    // interpreter through ExecPath() after the exec, so the descriptor must stay open across it.
    bool IsElfProgram() const;

private:
    void Reset() noexcept;

    int fDescriptor = -1;
    const char* fData = nullptr;
    size_t fSize = 0;
};
