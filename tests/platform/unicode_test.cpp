// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "platform/debug.h"
#include "platform/unicode.h"

TEST(Unicode, RoundTripsChineseAndSupplementaryCharacters)
{
    // The supplementary character takes a surrogate pair in UTF-16, so this round trip covers
    // four-byte UTF-8.
    const std::u16string text = u"户型图设计器 \U0001F3E0 a";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    EXPECT_EQ(Utf16ToUtf8(u"提示"), "\xE6\x8F\x90\xE7\xA4\xBA");
}

// In every case here, each byte of the rejected sequence becomes its own U+FFFD, while the good
// characters around it still convert.
TEST(Unicode, IllFormedInputBecomesReplacementCharacter)
{
    struct Case
    {
        const char* name;
        std::string utf8;
        std::u16string expected;
    } cases[] = {
        {"truncated sequence", "a\xE6\x8F", u"a\uFFFD\uFFFD"},
        {"stray continuation", "\x80z", u"\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.expected) << c.name;
    // An unpaired high surrogate is replaced, and the character after it still converts normally.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

// Captures nest: while inner exists it alone collects output, so outer sees only the lines written
// before and after it.
TEST(DebugChannel, CaptureCollectsLinesAndNests)
{
    TDebugCapture outer;
    DebugOutput("first");
    {
        TDebugCapture inner;
        DebugOutput(u"第二");
        ASSERT_EQ(inner.Lines().size(), 1u);
        // UTF-16 text sent to DebugOutput is stored as UTF-8 bytes.
        EXPECT_EQ(inner.Lines()[0], "\xE7\xAC\xAC\xE4\xBA\x8C");
    }
    DebugOutput("third");
    EXPECT_EQ(outer.Lines(), (std::vector<std::string>{"first", "third"}));
}
