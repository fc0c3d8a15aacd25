// SPDX-License-Identifier: Apache-2.0
#include "platform/graphics.h"

#include <utility>

#include "platform/arith.h"

// OnChange gets this object; an empty handler makes the change silent. Copies never carry the
// handler, because the base copy constructor and assignment skip it.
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

// Each setter compares first, so setting the value already held fires no OnChange.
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
    // The handler fires once, after all four fields are in place, so it never sees a half-copied
    // pen.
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

const std::shared_ptr<const TFont::TValue>& TFont::DefaultValue()
{
    // The value is built on first use and shared by every default-constructed font, so a new font
    // allocates nothing.
    static const std::shared_ptr<const TValue> value = std::make_shared<const TValue>();
    return value;
}

template <class F> void TFont::Change(F&& change)
{
    // The held value may be shared with other fonts, so the change goes to a private copy. The
    // copy replaces fValue only after change has run.
    auto value = std::make_shared<TValue>(*fValue);
    change(*value);
    fValue = std::move(value);
    Changed();
}

// The setter pattern for the shared value: nothing when equal, else a changed copy.
#define DP_FONT_SETTER(Name, Type)                                                                           \
    void TFont::Set##Name(Type value)                                                                        \
    {                                                                                                        \
        if (fValue->Name == value)                                                                           \
            return;                                                                                          \
        Change([&](TValue& v) { v.Name = std::move(value); });                                               \
    }

DP_FONT_SETTER(Name, std::u16string)
DP_FONT_SETTER(Height, int)
DP_FONT_SETTER(Charset, uint8_t)
DP_FONT_SETTER(Color, TColor)
DP_FONT_SETTER(Style, TFontStyles)
DP_FONT_SETTER(Pitch, TFontPitch)
DP_FONT_SETTER(Orientation, int)
DP_FONT_SETTER(Quality, TFontQuality)

#undef DP_FONT_SETTER

int TFont::Size() const
{
    // Example: Height -11 gives -MulDiv(-11, 72, 96), which is 8.25 rounded to 8 points. A
    // positive (cell) height yields a negative Size.
    return -MulDiv(fValue->Height, 72, PixelsPerInch);
}

void TFont::SetSize(int points)
{
    // Example: 8 points gives -MulDiv(8, 96, 72), which is -10.67 rounded to -11, so 8
    // round-trips. Going through SetHeight means an unchanged height fires nothing.
    SetHeight(-MulDiv(points, PixelsPerInch, 72));
}

void TFont::Assign(const TFont& source)
{
    // The source's value is shared, not copied, so operator== then matches on the pointer alone.
    // Changed fires even when both fonts were already equal.
    fValue = source.fValue;
    Changed();
}
