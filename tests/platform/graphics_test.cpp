// SPDX-License-Identifier: Apache-2.0
// Colours, names of enumeration members and the pen, brush and font value objects.
#include <gtest/gtest.h>

#include "platform/color.h"
#include "platform/graphics.h"

namespace {

// The table covers system colours, plain colours, a literal RGB value, two system indices with no
// entry (which must resolve to 0) and clNone, which passes through as 0x1FFFFFFF.
TEST(Color, SystemColoursResolveThroughTheFixedTable)
{
    struct Case
    {
        TColor In;
        uint32_t Rgb;
    };
    const Case cases[] = {
        {clWindow, 0xFFFFFF},    {clWindowText, 0x000000}, {clBtnFace, 0xF0F0F0},
        {clHighlight, 0xD77800}, {clRed, 0x0000FF},        {0x123456, 0x123456},
        {SystemColor(25), 0},    {SystemColor(200), 0},    {clNone, 0x1FFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorToRGB(c.In), c.Rgb) << std::hex << c.In;
    // System colour constants carry 0xFF in the top byte, unlike the plain value 0x123456, which
    // ColorToRGB returns unchanged.
    EXPECT_EQ(clScrollBar, static_cast<TColor>(0xFF000000u));
    EXPECT_EQ(clMenuBar, static_cast<TColor>(0xFF00001Eu));
    // RGBToColor puts red in the low byte and blue in the high one: 0x12, 0x34, 0x56 gives
    // 0x563412, the same order that makes clRed 0x0000FF.
    EXPECT_EQ(RGBToColor(0x12, 0x34, 0x56), 0x563412);
}

TEST(Color, NamesRoundTripAndMatchWithoutCase)
{
    const std::pair<TColor, const char*> named[] = {
        {clBlack, "clBlack"},     {clMedGray, "clMedGray"}, {clNone, "clNone"},
        {clDefault, "clDefault"}, {clBtnFace, "clBtnFace"}, {cl3DDkShadow, "cl3DDkShadow"},
        {clMenuBar, "clMenuBar"}, {clSkyBlue, "clSkyBlue"},
    };
    // Each value must turn into exactly its name and back into the same value; ASSERT stops the
    // loop at the first value that has no name.
    for (const auto& [value, name] : named) {
        std::string ident;
        ASSERT_TRUE(ColorToIdent(value, ident)) << name;
        EXPECT_EQ(ident, name);
        TColor back = 0;
        ASSERT_TRUE(IdentToColor(ident, back));
        EXPECT_EQ(back, value);
    }
    // c is preset to 42 so the checks can see that IdentToColor matches without regard to case and
    // writes nothing when the name is unknown.
    TColor c = 42;
    EXPECT_TRUE(IdentToColor("CLWHITE", c));
    EXPECT_EQ(c, clWhite);
    c = 42;
    EXPECT_FALSE(IdentToColor("clOrange", c));
    EXPECT_EQ(c, 42);
    // ColorToIdent likewise leaves its output alone for an unnamed RGB value and for a system
    // index outside the table.
    std::string ident = "untouched";
    EXPECT_FALSE(ColorToIdent(0x123456, ident));
    EXPECT_FALSE(ColorToIdent(SystemColor(25), ident));
    EXPECT_EQ(ident, "untouched");
}

TEST(Color, CharsetNames)
{
    std::string ident;
    ASSERT_TRUE(CharsetToIdent(134, ident));
    EXPECT_EQ(ident, "GB2312_CHARSET");
    ASSERT_TRUE(CharsetToIdent(1, ident));
    EXPECT_EQ(ident, "DEFAULT_CHARSET");
    // 163 has no charset name, so the lookup fails.
    EXPECT_FALSE(CharsetToIdent(163, ident));
    int cs = -1;
    ASSERT_TRUE(IdentToCharset("oem_charset", cs));
    EXPECT_EQ(cs, 255);
    EXPECT_FALSE(IdentToCharset("VIETNAMESE_CHARSET", cs));
    EXPECT_EQ(cs, 255);
}

TEST(EnumNames, OrdinalsAndLookup)
{
    // These sizes pin how many members each name table holds, so adding or removing a member shows
    // up here.
    EXPECT_EQ(EnumNames<TPenStyle>().size(), 9u);
    EXPECT_EQ(EnumNames<TPenMode>().size(), 16u);
    EXPECT_EQ(EnumNames<TBrushStyle>().size(), 8u);
    EXPECT_EQ(EnumNames<TFontQuality>().size(), 7u);
    EXPECT_EQ(EnumToIdent(TPenMode::pmNotXor), "pmNotXor");
    EXPECT_EQ(EnumToIdent(TPenStyle::psInsideFrame), "psInsideFrame");
    EXPECT_EQ(EnumToIdent(TAlignment::taCenter), "taCenter");
    // An ordinal with no member gives an empty name rather than an error.
    EXPECT_EQ(EnumToIdent(static_cast<TTextLayout>(7)), "");
    TBrushStyle b = TBrushStyle::bsSolid;
    EXPECT_TRUE(IdentToEnum("BSDIAGCROSS", b));
    EXPECT_EQ(b, TBrushStyle::bsDiagCross);
    EXPECT_FALSE(IdentToEnum("bsDiag", b));
    EXPECT_EQ(b, TBrushStyle::bsDiagCross);
}

TEST(GraphicsObjects, Defaults)
{
    const TPen pen;
    EXPECT_EQ(pen.Color(), clBlack);
    EXPECT_EQ(pen.Width(), 1);
    EXPECT_EQ(pen.Style(), TPenStyle::psSolid);
    EXPECT_EQ(pen.Mode(), TPenMode::pmCopy);
    const TBrush brush;
    EXPECT_EQ(brush.Color(), clWhite);
    EXPECT_EQ(brush.Style(), TBrushStyle::bsSolid);
    const TFont font;
    EXPECT_EQ(font.Name(), u"Tahoma");
    // Height and Size describe the same font: the default -11 goes with size 8, as SetSize(12)
    // later yields -16.
    EXPECT_EQ(font.Height(), -11);
    EXPECT_EQ(font.Size(), 8);
    EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);
    EXPECT_EQ(font.Color(), clWindowText);
    EXPECT_TRUE(font.Style().Empty());
    EXPECT_EQ(font.Orientation(), 0);
    EXPECT_EQ(font.Quality(), TFontQuality::fqDefault);
}

TEST(GraphicsObjects, SettersReportOnlyRealChanges)
{
    int changes = 0;
    TFont font;
    // The handler checks that the sender is the font itself and counts the calls.
    font.OnChange = [&](TGraphicsObject* sender) {
        EXPECT_EQ(sender, &font);
        ++changes;
    };
    // Each setter here gets the value the font already holds, so none of them may report.
    font.SetHeight(-11);
    font.SetName(u"Tahoma");
    font.SetStyle({});
    EXPECT_EQ(changes, 0);
    font.SetName(u"宋体");
    font.SetStyle({TFontStyle::fsBold, TFontStyle::fsUnderline});
    font.SetOrientation(900);
    EXPECT_EQ(changes, 3);
    // SetSize updates Height as well yet reports only once.
    font.SetSize(12); // 12 pt at 96 dpi is 16 pixels
    EXPECT_EQ(font.Height(), -16);
    EXPECT_EQ(changes, 4);

    TPen pen;
    int penChanges = 0;
    pen.OnChange = [&](TGraphicsObject*) { ++penChanges; };
    // Width 1 is the default and the second SetMode repeats the first, so only the first SetMode
    // counts.
    pen.SetWidth(1);
    pen.SetMode(TPenMode::pmNot);
    pen.SetMode(TPenMode::pmNot);
    EXPECT_EQ(penChanges, 1);
}

TEST(GraphicsObjects, AssignCopiesEverythingAndReportsOnce)
{
    TPen source;
    // These setters run before the handler is attached, so sourceChanges counts only what Assign
    // and assignment do to the source.
    source.SetColor(clRed);
    source.SetWidth(5);
    source.SetStyle(TPenStyle::psInsideFrame);
    source.SetMode(TPenMode::pmXor);
    int sourceChanges = 0;
    source.OnChange = [&](TGraphicsObject*) { ++sourceChanges; };

    TPen target;
    int changes = 0;
    target.OnChange = [&](TGraphicsObject*) { ++changes; };
    // Four fields change, but Assign reports once.
    target.Assign(source);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(target, source);
    // Assignment reports even when the values are already equal, unlike the setters.
    target = source; // equal already: still one report
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(sourceChanges, 0);

    // A copy takes the value, never the owner's handler.
    const TPen copy(source);
    EXPECT_EQ(copy, source);
    EXPECT_FALSE(copy.OnChange);

    // Charset and quality take part in font equality: changing only these makes f1 differ from f2.
    TFont f1, f2;
    f1.SetCharset(GB2312_CHARSET);
    f1.SetQuality(TFontQuality::fqProof);
    EXPECT_NE(f1, f2);
    int fontChanges = 0;
    f2.OnChange = [&](TGraphicsObject*) { ++fontChanges; };
    f2.Assign(f1);
    EXPECT_EQ(f1, f2);
    EXPECT_EQ(fontChanges, 1);

    TBrush b1, b2;
    b1.SetStyle(TBrushStyle::bsClear);
    // Assigning a brush copies its style without touching its colour.
    b2 = b1;
    EXPECT_EQ(b2.Style(), TBrushStyle::bsClear);
    EXPECT_EQ(b2.Color(), clWhite); // style and colour are independent
}

// Copies of a font share their value until one changes (every object carries a font): a change
// must reach only the font it is made on.
TEST(GraphicsObjects, FontsThatShareAValueChangeApart)
{
    TFont graph;
    graph.SetName(u"宋体");
    TFont object, other;
    // object and other take graph's value through Assign, copy through the copy constructor; each
    // must then change on its own.
    object.Assign(graph);
    other.Assign(graph);
    const TFont copy(graph);
    object.SetHeight(-20);
    object.SetStyle(TFontStyle::fsItalic);
    EXPECT_EQ(object.Name(), u"宋体");
    EXPECT_EQ(graph.Height(), -11);
    EXPECT_EQ(other.Height(), -11);
    EXPECT_TRUE(other.Style().Empty());
    EXPECT_EQ(other, graph);
    EXPECT_NE(object, graph);
    // A change to the font the copies came from reaches neither of them.
    graph.SetColor(clRed);
    EXPECT_EQ(copy.Color(), clWindowText);
    EXPECT_EQ(other.Color(), clWindowText);
    // Equal values compare equal whether shared or not.
    other.SetColor(clRed);
    EXPECT_EQ(other, graph);
}

} // namespace
