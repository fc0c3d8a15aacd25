// SPDX-License-Identifier: Apache-2.0
// Wrapping and fitting captions: the work follows the caption's length (and, when fitting, the part
// that shows), cuts fall between whole characters, and a cut caption ends with an ellipsis.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "diagram/geometry.h"
#include "diagram/stream/stream.h"
#include "graphtestkit.h"
#include "platform/canvas.h"
#include "platform/unicode.h"

namespace {

// Fixed widths per UTF-16 unit (CJK ideographs 20, "i" 4, any other unit 10, so a surrogate pair is 20
// and an accent 10) and a 16-unit line, so that results are exact on any machine. Counts what it
// measures.
class TCountingMeasurer : public TTextMeasurer
{
public:
    bool HasEllipsis = true;
    long long Calls = 0;
    long long Characters = 0;

    static int Width(std::u16string_view text)
    {
        int w = 0;
        for (char16_t c : text)
            w += (c >= 0x2E80 && c < 0xD800) ? 20 : c == u'i' ? 4 : 10;
        return w;
    }
    TSize TextExtent(std::u16string_view text) override
    {
        ++Calls;
        Characters += static_cast<long long>(text.size());
        return {Width(text), 16};
    }
    bool HasGlyph(char16_t ch) override { return ch != u'\u2026' || HasEllipsis; }
};

// Wrapping as defined: a line is the longest run whose measured width fits, each run measured whole,
// then cut back to its last break character. Quadratic, and the yardstick for the real one.
std::u16string WrapByMeasuringEachRun(TTextMeasurer& m, std::u16string_view text, int maxWidth)
{
    auto isBreak = [](char16_t c) {
        return std::u16string_view(u" !),-./:;>?\\]}").find(c) != std::u16string_view::npos;
    };
    auto isLineBreak = [](char16_t c) { return c == u'\r' || c == u'\n'; };
    auto skipSpaces = [&](size_t p) {
        while (p < text.size() && text[p] == u' ')
            ++p;
        return p;
    };
    std::u16string out;
    size_t pos = skipSpaces(0);
    bool first = true;
    while (pos < text.size()) {
        const size_t start = pos;
        size_t c = pos, end = 0;
        bool broke = false;
        for (; c < text.size() && !isLineBreak(text[c]); ++c) {
            if (m.TextExtent(text.substr(start, c - start + 1)).cx > maxWidth && c > start) {
                broke = true;
                end = c;
                if (text[c] != u' ' && text[c] != u'\t')
                    for (size_t k = c; k-- > start;)
                        if (isBreak(text[k])) {
                            end = k + 1;
                            break;
                        }
                break;
            }
        }
        if (!broke)
            end = c;
        size_t trimmed = end;
        while (trimmed > start && text[trimmed - 1] == u' ')
            --trimmed;
        bool keepEmptyLast = false;
        if (broke) {
            pos = end;
        } else if (c < text.size()) {
            pos = c + 1;
            if (pos < text.size() && isLineBreak(text[pos]) && text[pos] != text[c])
                ++pos;
            keepEmptyLast = pos == text.size();
        } else {
            pos = text.size();
        }
        pos = skipSpaces(pos);
        if (!first)
            out += u"\r\n";
        first = false;
        out += text.substr(start, trimmed - start);
        if (keepEmptyLast)
            out += u"\r\n";
    }
    return out;
}

std::u16string Repeat(std::u16string_view piece, size_t units)
{
    std::u16string s;
    while (s.size() < units)
        s += piece;
    s.resize(units);
    return s;
}

TEST(CaptionLayout, WrapsAsMeasuringEachRunWholeWould)
{
    const std::u16string texts[] = {
        u"The quick brown fox, jumps over the lazy dog. Again!",
        u"卧室 厨房/卫生间 (main) bedroom-2;  hall:ok\r\n\r\nx?y}z]",
        u"iiiiiiiiiiiiiiii wide WWWW iiii-iiii 客厅客厅客厅",
        u"  lead and trail  \n\rmixed\r\rbreaks\n\n",
        u"a\tb\tc\td ee\tff\t\tgg hh\tii",
        u"主卧室 3.6m x 4.2m, 朝南; 次卧 (儿童房) 3.0m x 3.3m",
    };
    TCountingMeasurer fixed;
    auto real = CreateMemoryCanvas();
    for (const auto& text : texts)
        for (int width : {0, 4, 15, 20, 37, 60, 99, 1000}) {
            EXPECT_EQ(WrapTextToWidth(fixed, text, width), WrapByMeasuringEachRun(fixed, text, width))
                << Utf16ToUtf8(text) << " @" << width;
            // The installed face's advances are fractions of a unit, and only their sum is rounded.
            for (int height : {-9, -11, -13, -17, 30}) {
                real->Font().SetHeight(height);
                EXPECT_EQ(WrapTextToWidth(*real, text, width), WrapByMeasuringEachRun(*real, text, width))
                    << Utf16ToUtf8(text) << " @" << width << " font " << height;
            }
        }
}

TEST(CaptionLayout, CutsFallBetweenWholeCharacters)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        int width;
        std::u16string expected;
    } cases[] = {
        {"a surrogate pair stays whole", u"a𝄞", 20, u"a\r\n𝄞"},
        {"an accent stays with its letter", u"ae\u0301", 20, u"a\r\ne\u0301"},
        {"a joiner ties the next character on", u"x👩\u200D💻", 40, u"x\r\n👩\u200D💻"},
    };
    TCountingMeasurer m;
    for (const auto& c : cases)
        EXPECT_EQ(Utf16ToUtf8(WrapTextToWidth(m, c.text, c.width)), Utf16ToUtf8(c.expected)) << c.name;
}

// Captions of 10 and 100 times a base length: the measuring grows at most in step with the text, and
// fitting into a few lines costs what those lines hold, whatever the caption's length.
TEST(CaptionLayout, MeasuringGrowsLinearlyWithTheCaption)
{
    struct Case
    {
        const char* name;
        std::u16string piece;
        TRect rect;
        bool fewLinesShow;
    } cases[] = {
        {"words on one very wide line", u"living room, ", {0, 0, 100000000, 40}, false},
        {"ideographs on one very wide line", u"主卧室客厅厨房卫生间阳台", {0, 0, 100000000, 40}, false},
        {"one endless word, many lines", u"x", {0, 0, 300, 100000000}, false},
        {"words in a narrow, tall box", u"bed room ", {0, 0, 95, 100000000}, false},
        {"three lines of a long caption", u"bath, hall ", {0, 0, 300, 48}, true},
        {"one line of endless ideographs", u"书房", {0, 0, 400, 20}, true},
    };
    for (const auto& c : cases) {
        long long wrapped[3], fitted[3];
        size_t lengths[3] = {1000, 10000, 100000};
        for (int i = 0; i < 3; ++i) {
            const std::u16string text = Repeat(c.piece, lengths[i]);
            TCountingMeasurer w, f;
            WrapTextToWidth(w, text, c.rect.Right - c.rect.Left);
            FitTextToRect(f, text, c.rect);
            wrapped[i] = w.Characters + w.Calls;
            fitted[i] = f.Characters + f.Calls;
        }
        for (int i = 1; i < 3; ++i) {
            EXPECT_LE(wrapped[i], 10 * wrapped[i - 1] + 64) << c.name << " wrapping " << lengths[i];
            EXPECT_LE(wrapped[i], 3 * static_cast<long long>(lengths[i])) << c.name << " wrapping";
            if (c.fewLinesShow)
                EXPECT_EQ(fitted[i], fitted[0]) << c.name << " fitting " << lengths[i];
            else
                EXPECT_LE(fitted[i], 10 * fitted[i - 1] + 64) << c.name << " fitting " << lengths[i];
        }
    }
}

TEST(CaptionLayout, ACutCaptionEndsWithAnEllipsis)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        TRect rect;
        bool hasEllipsis;
        std::u16string expected;
    } cases[] = {
        {"a room name is not a question", u"主卧室储藏间", {0, 0, 70, 20}, true, u"主卧室…"},
        {"three dots without the glyph", u"主卧室储藏间", {0, 0, 70, 20}, false, u"主卧..."},
        {"the ellipsis after the last line that shows",
         u"bed bath hall",
         {0, 0, 45, 32},
         true,
         u"bed\r\nbat…"},
        {"nothing cut, nothing added", u"bed bath", {0, 0, 45, 32}, true, u"bed\r\nbath"},
        {"the ellipsis alone when nothing else fits", u"WWW WWW", {0, 0, 10, 20}, true, u"…"},
        {"dots alone when nothing else fits", u"WWW WWW", {0, 0, 10, 20}, false, u"..."},
        {"a pair is dropped whole", u"ab𝄞\r\nx", {0, 0, 40, 20}, true, u"ab…"},
    };
    for (const auto& c : cases) {
        TCountingMeasurer m;
        m.HasEllipsis = c.hasEllipsis;
        EXPECT_EQ(Utf16ToUtf8(FitTextToRect(m, c.text, c.rect)), Utf16ToUtf8(c.expected)) << c.name;
    }
}

class CaptionDocumentTest : public ::testing::Test, private TWithEngineClasses
{
};

// A plan holding 100 kB captions loads (it took minutes while wrapping measured each line again for
// every character): in a room wide enough for all of it, and in one that shows a few lines.
TEST_F(CaptionDocumentTest, HundredKilobyteCaptionsLoad)
{
    const std::u16string caption = Repeat(u"主卧室 bedroom 客厅, living room; ", 100000);
    std::vector<uint8_t> bytes;
    {
        TGraphControl g;
        g.GraphConstraints().SetBoundsRect({0, 0, 1 << 27, 1 << 27});
        MakeNode(g, {0, 0, 1 << 27, 120})->SetText(caption);
        MakeNode(g, {0, 200, 50000, 260})->SetText(caption);
        TMemoryStream s;
        g.SaveToStream(s);
        bytes = s.TakeBytes();
    }
    TGraphControl g;
    TMemoryStream s(bytes);
    g.LoadFromStream(s);
    ASSERT_EQ(g.Objects().Count(), 2);
    const TGraphObject* wide = g.Objects().Items(0);
    const TGraphObject* cut = g.Objects().Items(1);
    EXPECT_EQ(wide->Text(), caption);
    const std::u16string& shown = wide->TextToShow();
    const size_t differ =
        std::mismatch(shown.begin(), shown.end(), caption.begin(), caption.end()).first - shown.begin();
    EXPECT_EQ(differ, caption.find_last_not_of(u' ') + 1)
        << shown.size() << " " << Utf16ToUtf8(shown.substr(differ > 20 ? differ - 20 : 0, 40));
    EXPECT_EQ(cut->Text(), caption);
    ASSERT_FALSE(cut->TextToShow().empty());
    EXPECT_LT(cut->TextToShow().size(), caption.size() / 2);
    EXPECT_EQ(cut->TextToShow().back(), u'\u2026');
}

} // namespace
