// SPDX-License-Identifier: Apache-2.0
// TMemoryHandleStream: a memory stream whose storage is one movable block that can outlive the stream,
// the form in which the clipboard exchanges data. The block is shared by whoever holds its handle; the
// stream grows it in steps of 8192 bytes and, when it is destroyed, trims it to what was written and
// leaves it to the holders (unless ReleaseHandle says to free it with the stream).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "diagram/stream/stream.h"

// A movable block: its size is the block's capacity.
using TMemHandle = std::shared_ptr<std::vector<uint8_t>>;

class TMemoryHandleStream : public TStream
{
public:
    // Wraps the block (the stream's size and content are the block's), or starts empty without one.
    explicit TMemoryHandleStream(TMemHandle handle = nullptr);
    ~TMemoryHandleStream() override;
    TMemoryHandleStream(const TMemoryHandleStream&) = delete;
    TMemoryHandleStream& operator=(const TMemoryHandleStream&) = delete;

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Position() const override { return fPosition; }
    void SetPosition(uint64_t value) override { fPosition = static_cast<size_t>(value); }
    uint64_t Size() const override { return fSize; }

    // Truncates or extends (with 0) the content; the position stays. 0 frees the block.
    void SetSize(size_t size);
    const TMemHandle& Handle() const { return fHandle; }
    bool ReleaseHandle = false;

    static constexpr size_t kBlockStep = 8192;

private:
    void SetCapacity(size_t capacity);

    TMemHandle fHandle;
    size_t fSize = 0;
    size_t fPosition = 0;
};
