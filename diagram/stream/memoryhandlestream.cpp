// SPDX-License-Identifier: Apache-2.0
#include "diagram/stream/memoryhandlestream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

TMemoryHandleStream::TMemoryHandleStream(TMemHandle handle) : fHandle(std::move(handle))
{
    fSize = fHandle ? fHandle->size() : 0;
}

TMemoryHandleStream::~TMemoryHandleStream()
{
    if (!fHandle)
        return;
    // With ReleaseHandle the shared block is emptied for every holder, not only this stream;
    // otherwise it is cut from its rounded capacity down to the written size.
    if (ReleaseHandle) {
        fHandle->clear();
        fHandle->shrink_to_fit();
    } else if (fHandle->size() > fSize) {
        // The holders get exactly the bytes written.
        fHandle->resize(fSize);
        fHandle->shrink_to_fit();
    }
}

void TMemoryHandleStream::SetCapacity(size_t capacity)
{
    if (capacity == 0) {
        fHandle.reset();
        return;
    }
    if (fHandle && capacity == fHandle->size())
        return;
    // Rounds up to whole steps: 10000 becomes 16384, while 8192 stays 8192.
    const size_t rounded = (capacity + kBlockStep - 1) / kBlockStep * kBlockStep;
    if (!fHandle)
        fHandle = std::make_shared<std::vector<uint8_t>>();
    fHandle->resize(rounded);
}

void TMemoryHandleStream::SetSize(size_t size)
{
    const size_t old = fSize;
    if (size == 0 || !fHandle || size > fHandle->size())
        SetCapacity(size);
    // Bytes between the old size and the block's end may hold earlier content, so the grown range
    // is zeroed explicitly.
    if (size > old && fHandle)
        std::fill(fHandle->begin() + static_cast<std::ptrdiff_t>(old),
                  fHandle->begin() + static_cast<std::ptrdiff_t>(size), uint8_t{0});
    fSize = size;
}

size_t TMemoryHandleStream::Read(void* buffer, size_t count)
{
    // A position at or past the size reads nothing and is left as it is.
    if (fPosition >= fSize || count == 0)
        return 0;
    const size_t n = std::min(count, fSize - fPosition);
    std::memcpy(buffer, fHandle->data() + fPosition, n);
    fPosition += n;
    return n;
}

void TMemoryHandleStream::Write(const void* buffer, size_t count)
{
    if (count == 0)
        return;
    // Keeps fPosition + count from wrapping before it becomes the new end.
    if (count > std::numeric_limits<size_t>::max() - fPosition)
        throw std::length_error("Stream write error");
    const size_t end = fPosition + count;
    // A position set beyond the size leaves a gap that SetSize fills with zeros before the copy.
    if (end > fSize)
        SetSize(end);
    std::memcpy(fHandle->data() + fPosition, buffer, count);
    fPosition = end;
}
