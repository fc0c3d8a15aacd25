// SPDX-License-Identifier: Apache-2.0
#include "diagram/stream/propertywriter.h"

#include <algorithm>
#include <limits>

#include "platform/unicode.h"

namespace {

// A text with an unpaired surrogate has no exact UTF-8 form; it is kept as UTF-16.
bool IsWellFormedUtf16(std::u16string_view s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate must be followed directly by a low one; the pair is then stepped
            // over as one.
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF)
                return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            // A low surrogate with no high surrogate before it.
            return false;
        }
    }
    return true;
}

} // namespace

void TPropertyWriter::WriteSignature()
{
    fStream.Write(FilerSignature, sizeof FilerSignature);
}

void TPropertyWriter::WriteRecordHeader(std::string_view className)
{
    WriteSignature();
    WriteShortString(className);
    // No flag byte is written here, and ReadRecordHeader reads a header without one.
    WriteShortString({});
}

void TPropertyWriter::PushPrefix(std::string_view name)
{
    // Each mark remembers the prefix length before the push. For example, pushing "G" then "Pen"
    // gives "G.Pen.", and one pop returns to "G.".
    fPrefixMarks.push_back(fPrefix.size());
    fPrefix.append(name);
    fPrefix.push_back('.');
}

void TPropertyWriter::PopPrefix()
{
    // A pop without a matching push does nothing.
    if (fPrefixMarks.empty())
        return;
    fPrefix.resize(fPrefixMarks.back());
    fPrefixMarks.pop_back();
}

void TPropertyWriter::WritePropName(std::string_view name)
{
    if (fPrefix.empty()) {
        WriteShortString(name);
        return;
    }
    // For example, prefix "G.Pen." and name "Color" give "G.Pen.Color". The whole path is one
    // short string, so it is cut at 255 bytes.
    std::string full = fPrefix;
    full.append(name);
    WriteShortString(full);
}

void TPropertyWriter::WriteShortString(std::string_view s)
{
    const size_t n = std::min<size_t>(s.size(), 255);
    fStream.WriteByte(static_cast<uint8_t>(n));
    fStream.Write(s.data(), n);
}

void TPropertyWriter::WriteInteger(int64_t value)
{
    // For example, 127 takes vaInt8, 200 takes vaInt16 (bytes C8 00), 40000 takes vaInt32, and
    // anything beyond 32 bits takes vaInt64.
    if (value >= -128 && value <= 127) {
        WriteTag(TValueType::vaInt8);
        fStream.WriteByte(static_cast<uint8_t>(static_cast<int8_t>(value)));
    } else if (value >= -32768 && value <= 32767) {
        WriteTag(TValueType::vaInt16);
        const auto v = static_cast<uint16_t>(static_cast<int16_t>(value));
        const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        fStream.Write(b, 2);
    } else if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
        WriteTag(TValueType::vaInt32);
        fStream.WriteInt32(static_cast<int32_t>(value));
    } else {
        WriteTag(TValueType::vaInt64);
        const auto v = static_cast<uint64_t>(value);
        uint8_t b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<uint8_t>(v >> (8 * i));
        fStream.Write(b, 8);
    }
}

void TPropertyWriter::WriteString(std::u16string_view text)
{
    if (IsWellFormedUtf16(text)) {
        const std::string u = Utf16ToUtf8(text);
        // UTF-8 is used only when it is shorter than the UTF-16 form. "abc" is 3 bytes against 6,
        // while text at 3 UTF-8 bytes per unit stays UTF-16. An empty text fails 0 < 0 and goes
        // out as a vaWString with a count of 0.
        if (u.size() < 2 * text.size()) {
            bool ascii = true;
            for (unsigned char c : u)
                ascii = ascii && c < 0x80;
            // Text with any byte of 0x80 or above goes out as UTF-8, because the reader takes
            // vaString and vaLString bytes as Latin-1, and only pure ASCII means the same either
            // way.
            if (!ascii) {
                WriteTag(TValueType::vaUTF8String);
                fStream.WriteInt32(static_cast<int32_t>(u.size()));
            } else if (u.size() > 255) {
                WriteTag(TValueType::vaLString);
                fStream.WriteInt32(static_cast<int32_t>(u.size()));
            } else {
                WriteTag(TValueType::vaString);
                fStream.WriteByte(static_cast<uint8_t>(u.size()));
            }
            fStream.Write(u.data(), u.size());
            return;
        }
    }
    // This is reached for ill-formed text and for text whose UTF-8 is not shorter; the count is in
    // UTF-16 units.
    WriteTag(TValueType::vaWString);
    fStream.WriteInt32(static_cast<int32_t>(text.size()));
    for (char16_t c : text) {
        const uint8_t b[2] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)};
        fStream.Write(b, 2);
    }
}

void TPropertyWriter::WriteIdent(std::string_view ident)
{
    WriteTag(TValueType::vaIdent);
    WriteShortString(ident);
}

void TPropertyWriter::WriteBoolean(bool value)
{
    WriteTag(value ? TValueType::vaTrue : TValueType::vaFalse);
}

void TPropertyWriter::WriteSet(std::span<const std::string_view> members)
{
    WriteTag(TValueType::vaSet);
    for (std::string_view m : members)
        WriteShortString(m);
    // The 0x00 ends the set; the reader sees it as an empty name.
    WriteListEnd();
}

void TPropertyWriter::WriteBinary(std::span<const uint8_t> payload)
{
    WriteTag(TValueType::vaBinary);
    fStream.WriteInt32(static_cast<int32_t>(payload.size()));
    fStream.Write(payload.data(), payload.size());
}

void TPropertyWriter::WriteListEnd()
{
    fStream.WriteByte(0);
}
