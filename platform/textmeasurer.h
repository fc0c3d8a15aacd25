// Measuring text with a surface's current font. The text routines of the engine (wrapping and fitting
// captions) take this interface, so they can be tested with a fixed-width measurer as well as real fonts.
#pragma once

#include <string_view>

#include "platform/types.h"

class TTextMeasurer
{
public:
    virtual ~TTextMeasurer() = default;

    // Width and height of a single line of text in the current font, in logical units.
    virtual TSize TextExtent(std::u16string_view text) = 0;

    // Whether the current font has a glyph for the character (a missing glyph is what a glyph-index
    // lookup reports as 0xFFFF).
    virtual bool HasGlyph(char16_t ch) = 0;
};
