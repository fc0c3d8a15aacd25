// SPDX-License-Identifier: Apache-2.0
#include "diagram/stream/stream.h"

#include <algorithm>
#include <cstring>

#include "diagram/stream/streamerrors.h"

void TStream::ReadBuffer(void* buffer, size_t count)
{
    // A zero count never calls Read, so it succeeds even at the end of the stream, while a short
    // read raises EReadError.
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError();
}

int32_t TStream::ReadInt32()
{
    uint8_t b[4];
    ReadBuffer(b, 4);
    // Little-endian: bytes 01 00 00 80 give 0x80000001, which is -2147483647 as int32.
    return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                                uint32_t{b[3]} << 24);
}

void TStream::WriteInt32(int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                          static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
    Write(b, 4);
}

uint8_t TStream::ReadByte()
{
    uint8_t b = 0;
    ReadBuffer(&b, 1);
    return b;
}

size_t TMemoryStream::Read(void* buffer, size_t count)
{
    // A position at or past the end answers 0 bytes.
    if (fPosition >= fData.size())
        return 0;
    const size_t n = std::min(count, fData.size() - fPosition);
    std::memcpy(buffer, fData.data() + fPosition, n);
    fPosition += n;
    return n;
}

void TMemoryStream::Write(const void* buffer, size_t count)
{
    if (count == 0)
        return;
    // Writing past the end grows the buffer and zero-fills the gap. At position 10 of a 4-byte
    // stream, a 2-byte write makes it 12 bytes, with bytes 4 to 9 set to 0.
    if (fPosition + count > fData.size())
        fData.resize(fPosition + count);
    std::memcpy(fData.data() + fPosition, buffer, count);
    fPosition += count;
}
