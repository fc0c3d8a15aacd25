// SPDX-License-Identifier: Apache-2.0
// TPropertyReader: reads the property stream from a TStream it does not own. Every read checks the
// bytes that remain before it allocates, so a count or length in a hostile file ends in
// EReadError ("Stream read error") instead of a huge allocation or a read past the end. Values of
// the wrong kind raise EGraphStreamError("Invalid property value").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/stream/stream.h"
#include "diagram/stream/valuetypes.h"

class TPropertyReader
{
public:
    explicit TPropertyReader(TStream& stream) : fStream(stream) {}

    TStream& Stream() { return fStream; }

    // "TPF0", else EGraphStreamError("Invalid stream format").
    void ReadSignature();
    // Signature, optional flag byte, record class and record name (all ignored).
    void ReadRecordHeader();
    // True when the next byte is 0x00 (the end of a list); consumes nothing.
    bool EndOfList();
    void ReadListEnd();
    // The next value's tag without consuming it.
    TValueType NextValue();
    TValueType ReadValue();

    std::string ReadShortString();
    // vaInt8, vaInt16 or vaInt32, sign-extended.
    int32_t ReadInteger();
    // Any of the four string kinds; vaString and vaLString bytes are read as Latin-1.
    std::u16string ReadString();
    std::string ReadIdent();
    // vaFalse, vaTrue, or the identifiers False and True.
    bool ReadBoolean();
    // Calls member for each member name of a vaSet value.
    void ReadSet(const std::function<void(std::string_view)>& member);
    // The payload of a vaBinary value.
    std::vector<uint8_t> ReadBinary();
    // Reads over one value of any kind this format can hold.
    void SkipValue();

private:
    uint8_t NextValueByte();
    void CheckValue(TValueType expected);
    // Reads a count and checks that count * unitSize bytes remain.
    size_t ReadCount(size_t unitSize);
    std::vector<uint8_t> ReadBytes(size_t count);

    TStream& fStream;
};
