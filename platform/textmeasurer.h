// SPDX-License-Identifier: Apache-2.0
// Measuring text with a surface's current font. The text routines of the engine (wrapping and fitting
// captions) take this interface, so they can be tested with a fixed-width measurer as well as real fonts.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

class TTextMeasurer
{
public:
    virtual ~TTextMeasurer() = default;

    // Width and height of a single line of text in the current font, in logical units. The width is
    // TextAdvance rounded to the nearest unit (halves up); the height does not depend on the text.
    virtual TSize TextExtent(std::u16string_view text) = 0;

    // The width of a single line before rounding, in 1/64 of a logical unit. Kerning is off, so
    // advances add up: a text's advance is the sum of its characters' (each with the marks that
    // combine with it), except that a tab moves on to the next tab stop, and stops are evenly spaced,
    // so the text after a tab measures as if it began the line. Wrapping measures each character
    // once and relies on this; rounded widths do not add up. The default suits measurers whose
    // widths are whole units.
    virtual int64_t TextAdvance(std::u16string_view text) { return int64_t{TextExtent(text).cx} * 64; }

    // Whether the current font has a glyph for the character (a missing glyph is what a glyph-index
    // lookup reports as 0xFFFF).
    virtual bool HasGlyph(char16_t ch) = 0;
};
