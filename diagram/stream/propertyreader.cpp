// SPDX-License-Identifier: Apache-2.0
#include "diagram/stream/propertyreader.h"

#include <cstring>

#include "diagram/stream/streamerrors.h"
#include "platform/enumident.h"
#include "platform/unicode.h"

namespace {

// Every read that meets a tag or an identifier of the wrong kind ends here, so they all raise the
// same message.
[[noreturn]] void InvalidValue()
{
    throw EGraphStreamError(std::string(SInvalidPropertyValue));
}

} // namespace

void TPropertyReader::ReadSignature()
{
    uint8_t sig[4] = {};
    // Read answers fewer than 4 on a short stream instead of raising, so a stream shorter than
    // four bytes fails the same way as a wrong signature.
    if (fStream.Read(sig, 4) != 4 || std::memcmp(sig, FilerSignature, 4) != 0)
        throw EGraphStreamError(std::string(SInvalidImage));
}

void TPropertyReader::ReadRecordHeader()
{
    ReadSignature();
    // A flag byte (high nibble 0xF) may stand before the class name; bit 1 announces a child
    // position, an integer that nothing here needs.
    if ((NextValueByte() & 0xF0) == 0xF0) {
        // This consumes the flag byte that the peek only looked at. When the byte is not a flag it
        // stays in place and is read as the class name's length.
        const uint8_t flags = fStream.ReadByte();
        if (flags & 0x02)
            ReadInteger();
    }
    // The class name and the record name are read and dropped; each is a length byte and then that
    // many bytes.
    ReadShortString();
    ReadShortString();
}

uint8_t TPropertyReader::NextValueByte()
{
    // The position is restored after the peek. At the end of the stream, though, ReadByte raises
    // EReadError first, so a peek there raises instead of answering.
    const uint64_t pos = fStream.Position();
    const uint8_t b = fStream.ReadByte();
    fStream.SetPosition(pos);
    return b;
}

bool TPropertyReader::EndOfList()
{
    return NextValueByte() == 0;
}

void TPropertyReader::ReadListEnd()
{
    CheckValue(TValueType::vaNull);
}

TValueType TPropertyReader::NextValue()
{
    return static_cast<TValueType>(NextValueByte());
}

TValueType TPropertyReader::ReadValue()
{
    return static_cast<TValueType>(fStream.ReadByte());
}

void TPropertyReader::CheckValue(TValueType expected)
{
    // Any tag other than the expected one is refused, including vaNull where a list should end.
    if (ReadValue() != expected)
        InvalidValue();
}

std::string TPropertyReader::ReadShortString()
{
    // A length byte of 0 yields an empty string, which ReadSet takes as the end of a set.
    const uint8_t n = fStream.ReadByte();
    std::string s(n, '\0');
    // n is at most 255, so the allocation before ReadBuffer's check stays small; fewer remaining
    // bytes raise EReadError.
    fStream.ReadBuffer(s.data(), n);
    return s;
}

size_t TPropertyReader::ReadCount(size_t unitSize)
{
    const int32_t n = fStream.ReadInt32();
    // The product is taken in 64 bits, so even 2^31-1 times 2 cannot wrap. For example, a count of
    // 1000 UTF-16 units needs 2000 bytes left. Negative counts are refused too.
    if (n < 0 || static_cast<uint64_t>(n) * unitSize > fStream.Remaining())
        throw EReadError();
    return static_cast<size_t>(n);
}

std::vector<uint8_t> TPropertyReader::ReadBytes(size_t count)
{
    // The check comes before the vector is made, so a count can never allocate more than the rest
    // of the stream.
    if (count > fStream.Remaining())
        throw EReadError();
    std::vector<uint8_t> bytes(count);
    fStream.ReadBuffer(bytes.data(), count);
    return bytes;
}

int32_t TPropertyReader::ReadInteger()
{
    uint8_t b[4] = {};
    switch (ReadValue()) {
    case TValueType::vaInt8:
        fStream.ReadBuffer(b, 1);
        return static_cast<int8_t>(b[0]);
    case TValueType::vaInt16:
        fStream.ReadBuffer(b, 2);
        // The two bytes are little-endian: 0x00 0x80 gives 0x8000, read as -32768, and 0xFF 0x7F
        // gives 32767.
        return static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
    case TValueType::vaInt32:
        return fStream.ReadInt32();
    default:
        // vaInt64 and every non-integer tag are refused here.
        InvalidValue();
    }
}

std::u16string TPropertyReader::ReadString()
{
    switch (ReadValue()) {
    case TValueType::vaString:
    case TValueType::vaLString: {
        // Which of the two was read is known from the tag just consumed.
        fStream.SetPosition(fStream.Position() - 1);
        const bool isLong = ReadValue() == TValueType::vaLString;
        // vaString carries a one-byte length; vaLString carries an Int32 count that is checked
        // against the bytes left.
        const size_t n = isLong ? ReadCount(1) : fStream.ReadByte();
        const auto bytes = ReadBytes(n);
        return std::u16string(bytes.begin(), bytes.end()); // Latin-1: each byte is its own code point
    }
    case TValueType::vaWString: {
        // The count is in UTF-16 units, and ReadCount(2) checks that twice as many bytes remain,
        // e.g. 3 units need 6 bytes.
        const size_t n = ReadCount(2);
        const auto bytes = ReadBytes(2 * n);
        std::u16string s(n, u'\0');
        for (size_t i = 0; i < n; ++i)
            s[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        return s;
    }
    case TValueType::vaUTF8String: {
        const auto bytes = ReadBytes(ReadCount(1));
        return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    default:
        InvalidValue();
    }
}

std::string TPropertyReader::ReadIdent()
{
    CheckValue(TValueType::vaIdent);
    return ReadShortString();
}

bool TPropertyReader::ReadBoolean()
{
    switch (ReadValue()) {
    case TValueType::vaFalse:
        return false;
    case TValueType::vaTrue:
        return true;
    case TValueType::vaIdent: {
        const std::string ident = ReadShortString();
        // Spellings are compared by SameIdent, so its matching rules decide which forms of False
        // and True are accepted.
        if (SameIdent(ident, "False"))
            return false;
        if (SameIdent(ident, "True"))
            return true;
        // Any other identifier is refused rather than taken as false.
        InvalidValue();
    }
    default:
        InvalidValue();
    }
}

void TPropertyReader::ReadSet(const std::function<void(std::string_view)>& member)
{
    CheckValue(TValueType::vaSet);
    for (;;) {
        const std::string name = ReadShortString();
        // The 0x00 that ends a set reads as a short string of length 0, so an empty name ends the
        // loop with that byte consumed.
        if (name.empty())
            return;
        member(name);
    }
}

std::vector<uint8_t> TPropertyReader::ReadBinary()
{
    CheckValue(TValueType::vaBinary);
    return ReadBytes(ReadCount(1));
}

void TPropertyReader::SkipValue()
{
    // This only peeks, so each case can call the reader that consumes the whole value, tag
    // included.
    const TValueType t = NextValue();
    switch (t) {
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
        ReadInteger();
        return;
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaWString:
    case TValueType::vaUTF8String:
        ReadString();
        return;
    case TValueType::vaIdent:
        ReadIdent();
        return;
    case TValueType::vaFalse:
    case TValueType::vaTrue:
    case TValueType::vaNull:
    case TValueType::vaNil:
        // These kinds consist of the tag alone.
        ReadValue();
        return;
    case TValueType::vaSet:
        // The member names are read and discarded.
        ReadSet([](std::string_view) {});
        return;
    case TValueType::vaBinary:
        ReadBinary();
        return;
    case TValueType::vaInt64:
    case TValueType::vaDouble:
    case TValueType::vaCurrency:
    case TValueType::vaDate:
        ReadValue();
        // After the tag come 8 payload bytes, read through ReadBytes so that a truncated stream
        // raises EReadError.
        ReadBytes(8);
        return;
    case TValueType::vaSingle:
        ReadValue();
        ReadBytes(4);
        return;
    case TValueType::vaExtended:
        ReadValue();
        ReadBytes(10);
        return;
    default:
        // Lists and collections never occur in this format; an unknown tag cannot be read over.
        InvalidValue();
    }
}
