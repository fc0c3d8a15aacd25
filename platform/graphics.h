// SPDX-License-Identifier: Apache-2.0
// The drawing-state objects: pen, brush and font. They are plain values that call back on change, so
// an object that owns one hears about every edit; the Qt canvas turns them into QPen, QBrush and QFont
// only when it draws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/color.h"
#include "platform/enumident.h"
#include "platform/types.h"

// psInsideFrame keeps a wide pen inside the bounding box of the rectangle, ellipse or round
// rectangle being drawn; psUserStyle and psAlternate draw as solid and as every other pixel.
enum class TPenStyle {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame,
    psUserStyle,
    psAlternate
};

// How the pen (and the brush) combine with what is on the surface: P is the pen colour, D the
// destination. pmNot inverts the destination whatever the colour, so drawing twice restores it.
enum class TPenMode {
    pmBlack,       // 0
    pmWhite,       // 1
    pmNop,         // D
    pmNot,         // ~D
    pmCopy,        // P
    pmNotCopy,     // ~P
    pmMergePenNot, // P | ~D
    pmMaskPenNot,  // P & ~D
    pmMergeNotPen, // ~P | D
    pmMaskNotPen,  // ~P & D
    pmMerge,       // P | D
    pmNotMerge,    // ~(P | D)
    pmMask,        // P & D
    pmNotMask,     // ~(P & D)
    pmXor,         // P ^ D
    pmNotXor       // ~(P ^ D)
};

enum class TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

enum class TFontPitch { fpDefault, fpVariable, fpFixed };

enum class TFontQuality {
    fqDefault,
    fqDraft,
    fqProof,
    fqNonAntialiased,
    fqAntialiased,
    fqClearType,
    fqClearTypeNatural
};

// Caption alignment of nodes (stored in documents with these names).
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

template <> struct TEnumNames<TPenStyle>
{
    static constexpr std::string_view Names[] = {"psSolid",       "psDash",       "psDot",
                                                 "psDashDot",     "psDashDotDot", "psClear",
                                                 "psInsideFrame", "psUserStyle",  "psAlternate"};
};
template <> struct TEnumNames<TPenMode>
{
    static constexpr std::string_view Names[] = {
        "pmBlack",       "pmWhite",      "pmNop",         "pmNot",        "pmCopy",  "pmNotCopy",
        "pmMergePenNot", "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge",
        "pmMask",        "pmNotMask",    "pmXor",         "pmNotXor"};
};
template <> struct TEnumNames<TBrushStyle>
{
    static constexpr std::string_view Names[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                                 "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
};
template <> struct TEnumNames<TFontStyle>
{
    static constexpr std::string_view Names[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
};
template <> struct TEnumNames<TFontPitch>
{
    static constexpr std::string_view Names[] = {"fpDefault", "fpVariable", "fpFixed"};
};
template <> struct TEnumNames<TFontQuality>
{
    static constexpr std::string_view Names[] = {"fqDefault",         "fqDraft",       "fqProof",
                                                 "fqNonAntialiased",  "fqAntialiased", "fqClearType",
                                                 "fqClearTypeNatural"};
};
template <> struct TEnumNames<TAlignment>
{
    static constexpr std::string_view Names[] = {"taLeftJustify", "taRightJustify", "taCenter"};
};
template <> struct TEnumNames<TTextLayout>
{
    static constexpr std::string_view Names[] = {"tlTop", "tlCenter", "tlBottom"};
};

// Base of the drawing-state objects. OnChange fires after every change that alters the value; an
// owner may detach it (set it empty) around a change it does not want to hear about.
class TGraphicsObject
{
public:
    std::function<void(TGraphicsObject*)> OnChange;

    virtual ~TGraphicsObject() = default;

protected:
    TGraphicsObject() = default;
    // A copy takes the value only; the change handler belongs to the owner of the original.
    TGraphicsObject(const TGraphicsObject&) {}
    TGraphicsObject& operator=(const TGraphicsObject&) { return *this; }

    void Changed();
};

class TPen : public TGraphicsObject
{
public:
    TPen() = default;
    TPen(const TPen& other) = default;
    // Assignment is Assign: the value is copied and OnChange (of this pen) fires once.
    TPen& operator=(const TPen& other)
    {
        Assign(other);
        return *this;
    }

    TColor Color() const { return fColor; }
    void SetColor(TColor value);
    // In logical units; 0 draws one device pixel whatever the mapping.
    int Width() const { return fWidth; }
    void SetWidth(int value);
    TPenStyle Style() const { return fStyle; }
    void SetStyle(TPenStyle value);
    TPenMode Mode() const { return fMode; }
    void SetMode(TPenMode value);

    // Copies every attribute and fires OnChange exactly once, also when nothing differed.
    void Assign(const TPen& source);

    friend bool operator==(const TPen& a, const TPen& b)
    {
        return a.fColor == b.fColor && a.fWidth == b.fWidth && a.fStyle == b.fStyle && a.fMode == b.fMode;
    }

private:
    TColor fColor = clBlack;
    int fWidth = 1;
    TPenStyle fStyle = TPenStyle::psSolid;
    TPenMode fMode = TPenMode::pmCopy;
};

class TBrush : public TGraphicsObject
{
public:
    TBrush() = default;
    TBrush(const TBrush& other) = default;
    TBrush& operator=(const TBrush& other)
    {
        Assign(other);
        return *this;
    }

    TColor Color() const { return fColor; }
    void SetColor(TColor value);
    TBrushStyle Style() const { return fStyle; }
    void SetStyle(TBrushStyle value);

    void Assign(const TBrush& source);

    friend bool operator==(const TBrush& a, const TBrush& b)
    {
        return a.fColor == b.fColor && a.fStyle == b.fStyle;
    }

private:
    TColor fColor = clWhite;
    TBrushStyle fStyle = TBrushStyle::bsSolid;
};

class TFont : public TGraphicsObject
{
public:
    // Fonts are measured at this many pixels per inch, whatever the device.
    static constexpr int PixelsPerInch = 96;

    TFont() = default;
    TFont(const TFont& other) = default;
    TFont& operator=(const TFont& other)
    {
        Assign(other);
        return *this;
    }

    // Face name. Names that are not installed (the usual Windows faces among them) draw with the
    // installed CJK face; see the canvas implementation for the exact mapping.
    const std::u16string& Name() const { return fValue->Name; }
    void SetName(std::u16string value);
    // Negative: the character height (em size) in logical pixels. Positive: the cell height
    // (ascent + descent). 0: a default size.
    int Height() const { return fValue->Height; }
    void SetHeight(int value);
    // The height in points at PixelsPerInch, rounded: -Height * 72 / 96 (and SetSize the inverse).
    int Size() const;
    void SetSize(int points);
    uint8_t Charset() const { return fValue->Charset; }
    void SetCharset(uint8_t value);
    TColor Color() const { return fValue->Color; }
    void SetColor(TColor value);
    TFontStyles Style() const { return fValue->Style; }
    void SetStyle(TFontStyles value);
    TFontPitch Pitch() const { return fValue->Pitch; }
    void SetPitch(TFontPitch value);
    // Angle of text written at a point, in tenths of a degree, counter-clockwise (the escapement).
    int Orientation() const { return fValue->Orientation; }
    void SetOrientation(int value);
    TFontQuality Quality() const { return fValue->Quality; }
    void SetQuality(TFontQuality value);

    void Assign(const TFont& source);

    friend bool operator==(const TFont& a, const TFont& b)
    {
        return a.fValue == b.fValue || *a.fValue == *b.fValue;
    }

private:
    // The attributes, as one immutable value that copies of a font share until one of them changes:
    // every object of a plan carries a font, and nearly all are the graph's. A setter puts a changed
    // copy in place; the value a font held is never altered.
    struct TValue
    {
        std::u16string Name = u"Tahoma";
        int Height = -11;
        uint8_t Charset = DEFAULT_CHARSET;
        TColor Color = clWindowText;
        TFontStyles Style;
        TFontPitch Pitch = TFontPitch::fpDefault;
        int Orientation = 0;
        TFontQuality Quality = TFontQuality::fqDefault;

        friend bool operator==(const TValue&, const TValue&) = default;
    };
    static const std::shared_ptr<const TValue>& DefaultValue();
    // Applies change to a copy of the value and reports the change.
    template <class F> void Change(F&& change);

    std::shared_ptr<const TValue> fValue = DefaultValue();
};
