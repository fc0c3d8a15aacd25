// SPDX-License-Identifier: Apache-2.0
// Byte streams that the document reader and writer work on. The engine keeps whole documents in
// memory: a file is read into a TMemoryStream before parsing and written from one after, so a failed
// save never leaves half a document on disk and a hostile length can be checked against the bytes
// that really remain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class TStream
{
public:
    virtual ~TStream() = default;

    // Reads up to count bytes; answers how many were read (fewer only at the end of the stream).
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Writes all count bytes at the position, growing the stream as needed.
    virtual void Write(const void* buffer, size_t count) = 0;
    virtual uint64_t Position() const = 0;
    // A position past the end is allowed; reading there answers nothing, writing fills the gap with 0.
    virtual void SetPosition(uint64_t value) = 0;
    virtual uint64_t Size() const = 0;

    uint64_t Remaining() const { return Size() > Position() ? Size() - Position() : 0; }
    // Reads exactly count bytes or raises EReadError ("Stream read error").
    void ReadBuffer(void* buffer, size_t count);
    void WriteBuffer(const void* buffer, size_t count) { Write(buffer, count); }

    int32_t ReadInt32();
    void WriteInt32(int32_t value);
    uint8_t ReadByte();
    void WriteByte(uint8_t value) { Write(&value, 1); }
};

// A stream over a growable buffer that it owns.
class TMemoryStream : public TStream
{
public:
    TMemoryStream() = default;
    // A copy of the bytes, positioned at the start.
    explicit TMemoryStream(std::span<const uint8_t> bytes) : fData(bytes.begin(), bytes.end()) {}
    // Takes the bytes over without copying them (a document read from a file is held once).
    explicit TMemoryStream(std::vector<uint8_t>&& bytes) : fData(std::move(bytes)) {}

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Position() const override { return fPosition; }
    void SetPosition(uint64_t value) override { fPosition = static_cast<size_t>(value); }
    uint64_t Size() const override { return fData.size(); }

    // Truncates or extends (with 0) the content; the position stays.
    void SetSize(size_t size) { fData.resize(size); }
    // Empties the stream and rewinds it.
    void Clear()
    {
        fData.clear();
        fPosition = 0;
    }
    // The content; valid until the stream changes.
    std::span<const uint8_t> Bytes() const { return fData; }
    // Hands the content over and leaves the stream empty.
    std::vector<uint8_t> TakeBytes()
    {
        fPosition = 0;
        return std::move(fData);
    }

private:
    std::vector<uint8_t> fData;
    size_t fPosition = 0;
};
