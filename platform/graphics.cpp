#include "platform/graphics.h"

#include <utility>

#include "platform/arith.h"

void TGraphicsObject::Changed()
{
    if (OnChange)
        OnChange(this);
}

// The one setter pattern: nothing when equal, else assign and report.
#define DP_SETTER(Class, Name, Type, Field)                                                                  \
    void Class::Set##Name(Type value)                                                                        \
    {                                                                                                        \
        if (Field == value)                                                                                  \
            return;                                                                                          \
        Field = std::move(value);                                                                            \
        Changed();                                                                                           \
    }

DP_SETTER(TPen, Color, TColor, fColor)
DP_SETTER(TPen, Width, int, fWidth)
DP_SETTER(TPen, Style, TPenStyle, fStyle)
DP_SETTER(TPen, Mode, TPenMode, fMode)

void TPen::Assign(const TPen& source)
{
    fColor = source.fColor;
    fWidth = source.fWidth;
    fStyle = source.fStyle;
    fMode = source.fMode;
    Changed();
}

DP_SETTER(TBrush, Color, TColor, fColor)
DP_SETTER(TBrush, Style, TBrushStyle, fStyle)

void TBrush::Assign(const TBrush& source)
{
    fColor = source.fColor;
    fStyle = source.fStyle;
    Changed();
}

DP_SETTER(TFont, Name, std::u16string, fName)
DP_SETTER(TFont, Height, int, fHeight)
DP_SETTER(TFont, Charset, uint8_t, fCharset)
DP_SETTER(TFont, Color, TColor, fColor)
DP_SETTER(TFont, Style, TFontStyles, fStyle)
DP_SETTER(TFont, Pitch, TFontPitch, fPitch)
DP_SETTER(TFont, Orientation, int, fOrientation)
DP_SETTER(TFont, Quality, TFontQuality, fQuality)

#undef DP_SETTER

int TFont::Size() const
{
    return -MulDiv(fHeight, 72, PixelsPerInch);
}

void TFont::SetSize(int points)
{
    SetHeight(-MulDiv(points, PixelsPerInch, 72));
}

void TFont::Assign(const TFont& source)
{
    fName = source.fName;
    fHeight = source.fHeight;
    fCharset = source.fCharset;
    fColor = source.fColor;
    fStyle = source.fStyle;
    fPitch = source.fPitch;
    fOrientation = source.fOrientation;
    fQuality = source.fQuality;
    Changed();
}
