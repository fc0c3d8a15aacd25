// SPDX-License-Identifier: Apache-2.0
#include "platform/color.h"

#include <array>
#include <utility>

#include "platform/enumident.h"

namespace {

// One light theme for every machine, so that pictures and tests do not depend on the desktop.
constexpr std::array<uint32_t, 31> kSystemColors = {
    0xC8C8C8, // clScrollBar
    0x000000, // clBackground
    0xD1B499, // clActiveCaption
    0xDBCDBF, // clInactiveCaption
    0xF0F0F0, // clMenu
    0xFFFFFF, // clWindow
    0x646464, // clWindowFrame
    0x000000, // clMenuText
    0x000000, // clWindowText
    0x000000, // clCaptionText
    0xB4B4B4, // clActiveBorder
    0xFCF7F4, // clInactiveBorder
    0xABABAB, // clAppWorkSpace
    0xD77800, // clHighlight
    0xFFFFFF, // clHighlightText
    0xF0F0F0, // clBtnFace
    0xA0A0A0, // clBtnShadow
    0x6D6D6D, // clGrayText
    0x000000, // clBtnText
    0x000000, // clInactiveCaptionText
    0xFFFFFF, // clBtnHighlight
    0x696969, // cl3DDkShadow
    0xE3E3E3, // cl3DLight
    0x000000, // clInfoText
    0xE1FFFF, // clInfoBk
    0x000000, // index 25 has no name
    0xCC6600, // clHotLight
    0xEAD1B9, // clGradientActiveCaption
    0xF2E4D7, // clGradientInactiveCaption
    0xFF9933, // clMenuHighlight
    0xF0F0F0, // clMenuBar
};

// Pairs an integer value with its identifier in the document format. Both lookups scan a table in
// order and stop at the first match, so if two entries ever shared a value or a name, the earlier
// entry would win.
struct TNamed
{
    int Value;
    std::string_view Name;
};

// ColorToIdent and IdentToColor both search this table. It holds the 20 plain colours, 30 system
// colours and the two markers, and the row order does not change any result. A value that is not
// listed has no name, and neither does a value with an unknown name: SystemColor(25), for one, has
// no entry.
constexpr TNamed kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};
// The count is 20 plain colours, plus system indices 0..24 and 26..30 (25 + 5 = 30), plus clNone
// and clDefault, which gives 52. Adding or removing a row without updating this number stops the
// build.
static_assert(std::size(kColorNames) == 52);

// Charset values paired with their document identifiers, used by CharsetToIdent and
// IdentToCharset.
constexpr TNamed kCharsetNames[] = {
    {0, "ANSI_CHARSET"},          {1, "DEFAULT_CHARSET"},   {2, "SYMBOL_CHARSET"},    {77, "MAC_CHARSET"},
    {128, "SHIFTJIS_CHARSET"},    {129, "HANGEUL_CHARSET"}, {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},
    {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"}, {177, "HEBREW_CHARSET"},
    {178, "ARABIC_CHARSET"},      {186, "BALTIC_CHARSET"},  {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},
    {238, "EASTEUROPE_CHARSET"},  {255, "OEM_CHARSET"},
};

// Compares values exactly. On a match it copies the name into the caller's string; on a miss it
// returns false and leaves the string as it was.
template <size_t N> bool ValueToName(const TNamed (&table)[N], int value, std::string& name)
{
    for (const auto& e : table) {
        if (e.Value == value) {
            name = e.Name;
            return true;
        }
    }
    return false;
}

// Matches names with SameIdent, which ignores ASCII case, so both "CLRED" and "clred" give clRed.
// On a miss the value is left untouched.
template <size_t N> bool NameToValue(const TNamed (&table)[N], std::string_view name, int& value)
{
    for (const auto& e : table) {
        if (SameIdent(e.Name, name)) {
            value = e.Value;
            return true;
        }
    }
    return false;
}

} // namespace

// Only values of the form 0xFF0000nn count as system colours. clNone (0x1FFFFFFF) and clDefault
// (0x20000000) fail that test, so they come back unchanged, just like plain colours.
uint32_t ColorToRGB(TColor color)
{
    if (!IsSystemColor(color))
        return static_cast<uint32_t>(color);
    // IsSystemColor has already made sure that bits 8..23 are zero, so the low byte is the whole
    // index (0..255). The table covers only 0..30. For example, clBtnFace (0xFF00000F) reads entry
    // 15, while SystemColor(40) gives 0.
    const auto index = static_cast<uint32_t>(color) & 0xFF;
    return index < kSystemColors.size() ? kSystemColors[index] : 0;
}

bool ColorToIdent(TColor color, std::string& ident)
{
    return ValueToName(kColorNames, color, ident);
}

bool IdentToColor(std::string_view ident, TColor& color)
{
    // The match goes into a local first, so `color` is written only when the name is found.
    int v = 0;
    if (!NameToValue(kColorNames, ident, v))
        return false;
    color = v;
    return true;
}

bool CharsetToIdent(int charset, std::string& ident)
{
    return ValueToName(kCharsetNames, charset, ident);
}

bool IdentToCharset(std::string_view ident, int& charset)
{
    return NameToValue(kCharsetNames, ident, charset);
}
