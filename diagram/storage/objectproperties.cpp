// SPDX-License-Identifier: Apache-2.0
// The property tables of every graph object: the object's own published properties, its brush, pen
// and font, and the custom data.
#include <array>

#include "diagram/graphcontrol.h"
#include "diagram/graphobject.h"
#include "diagram/storage/objectrecord.h"
#include "diagram/stream/streamerrors.h"
#include "platform/graphics.h"

namespace {

using O = TGraphObject;
using P = TPropertyType;
using R = TStoredRule;

constexpr std::string_view kObjectOptionNames[] = {"goLinkable", "goSelectable", "goShowCaption"};

const TPropertyDecl<TBrush> kBrushProperties[] = {
    {.Name = "Color",
     .Type = P::ptColor,
     .Default = clWhite,
     .Get = [](const TBrush& b) -> int64_t { return b.Color(); },
     .Set = [](TBrush& b, int64_t v) { b.SetColor(static_cast<TColor>(v)); }},
    {.Name = "Style",
     .Type = P::ptEnum,
     .Default = static_cast<int64_t>(TBrushStyle::bsSolid),
     .Members = EnumNames<TBrushStyle>(),
     .Get = [](const TBrush& b) -> int64_t { return static_cast<int64_t>(b.Style()); },
     .Set = [](TBrush& b, int64_t v) { b.SetStyle(static_cast<TBrushStyle>(v)); }},
};

// Pens wider than this are refused when read: no plan draws a line a thousand pixels wide, and the
// engine grows bounds, end marks and captions by the width, and draws a lone point as width / 2 rings.
constexpr int64_t kPenWidthLimit = 1000;

const TPropertyDecl<TPen> kPenProperties[] = {
    {.Name = "Color",
     .Type = P::ptColor,
     .Default = clBlack,
     .Get = [](const TPen& p) -> int64_t { return p.Color(); },
     .Set = [](TPen& p, int64_t v) { p.SetColor(static_cast<TColor>(v)); }},
    {.Name = "Mode",
     .Type = P::ptEnum,
     .Default = static_cast<int64_t>(TPenMode::pmCopy),
     .Members = EnumNames<TPenMode>(),
     .Get = [](const TPen& p) -> int64_t { return static_cast<int64_t>(p.Mode()); },
     .Set = [](TPen& p, int64_t v) { p.SetMode(static_cast<TPenMode>(v)); }},
    {.Name = "Style",
     .Type = P::ptEnum,
     .Default = static_cast<int64_t>(TPenStyle::psSolid),
     .Members = EnumNames<TPenStyle>(),
     .Get = [](const TPen& p) -> int64_t { return static_cast<int64_t>(p.Style()); },
     .Set = [](TPen& p, int64_t v) { p.SetStyle(static_cast<TPenStyle>(v)); }},
    {.Name = "Width",
     .Type = P::ptInteger,
     .Default = 1,
     .Limit = kPenWidthLimit,
     .Get = [](const TPen& p) -> int64_t { return p.Width(); },
     .Set = [](TPen& p, int64_t v) { p.SetWidth(static_cast<int>(v)); }},
};

// Font heights beyond this are refused when read. The canvas draws text at most 10,000 pixels high
// anyway; the limit leaves room above that for documents that stored bigger heights, and keeps a
// caption's measured extent far inside the 32-bit geometry.
constexpr int64_t kFontHeightLimit = 65536;

// Written only when the object has a font of its own; then the character set, colour, height and
// style are always written.
const TPropertyDecl<TFont> kFontProperties[] = {
    {.Name = "Charset",
     .Type = P::ptCharset,
     .Rule = R::srAlways,
     .Get = [](const TFont& f) -> int64_t { return f.Charset(); },
     .Set = [](TFont& f, int64_t v) { f.SetCharset(static_cast<uint8_t>(v)); }},
    {.Name = "Color",
     .Type = P::ptColor,
     .Rule = R::srAlways,
     .Get = [](const TFont& f) -> int64_t { return f.Color(); },
     .Set = [](TFont& f, int64_t v) { f.SetColor(static_cast<TColor>(v)); }},
    {.Name = "Height",
     .Type = P::ptInteger,
     .Rule = R::srAlways,
     .Limit = kFontHeightLimit,
     .Get = [](const TFont& f) -> int64_t { return f.Height(); },
     .Set = [](TFont& f, int64_t v) { f.SetHeight(static_cast<int>(v)); }},
    {.Name = "Name",
     .Type = P::ptString,
     .Rule = R::srNotEmpty,
     .GetText = [](const TFont& f) { return f.Name(); },
     // A font always has a face: an empty name (which could not be stored back) keeps the present one.
     .SetText =
         [](TFont& f, const std::u16string& v) {
             if (!v.empty())
                 f.SetName(v);
         }},
    {.Name = "Orientation",
     .Type = P::ptInteger,
     .Default = 0,
     .Get = [](const TFont& f) -> int64_t { return f.Orientation(); },
     .Set = [](TFont& f, int64_t v) { f.SetOrientation(static_cast<int>(v)); }},
    {.Name = "Pitch",
     .Type = P::ptEnum,
     .Default = static_cast<int64_t>(TFontPitch::fpDefault),
     .Members = EnumNames<TFontPitch>(),
     .Get = [](const TFont& f) -> int64_t { return static_cast<int64_t>(f.Pitch()); },
     .Set = [](TFont& f, int64_t v) { f.SetPitch(static_cast<TFontPitch>(v)); }},
    {.Name = "Style",
     .Type = P::ptSet,
     .Rule = R::srAlways,
     .Members = EnumNames<TFontStyle>(),
     .Get = [](const TFont& f) -> int64_t { return f.Style().ToBits(); },
     .Set = [](TFont& f, int64_t v) { f.SetStyle(TFontStyles::FromBits(static_cast<uint32_t>(v))); }},
    {.Name = "Quality",
     .Type = P::ptEnum,
     .Default = static_cast<int64_t>(TFontQuality::fqDefault),
     .Members = EnumNames<TFontQuality>(),
     .Get = [](const TFont& f) -> int64_t { return static_cast<int64_t>(f.Quality()); },
     .Set = [](TFont& f, int64_t v) { f.SetQuality(static_cast<TFontQuality>(v)); }},
};

// The properties of the nested object `prefix` that are written whatever their value: all of them in
// a complete record, else those the object's class stores always.
std::function<bool(std::string_view)> ForcedBy(const TGraphObject& o, std::string_view prefix,
                                               TRecordMode mode)
{
    if (mode == TRecordMode::rmComplete)
        return [](std::string_view) { return true; };
    return [&o, prefix](std::string_view name) {
        std::string path(prefix);
        path += '.';
        path += name;
        return o.StoresAlways(path);
    };
}

const TNestedObject kBrush{"Brush", [](const O&, TRecordMode) { return true; },
                           [](TPropertyWriter& w, const O& o, TRecordMode mode) {
                               WriteProperties<TBrush>(w, kBrushProperties, o.Brush(),
                                                       ForcedBy(o, "Brush", mode));
                           },
                           [](TPropertyReader& r, O& o, std::string_view name) {
                               return ReadPropertyIn<TBrush>(r, kBrushProperties, name, o.Brush());
                           }};

const TNestedObject kPen{"Pen", [](const O&, TRecordMode) { return true; },
                         [](TPropertyWriter& w, const O& o, TRecordMode mode) {
                             WriteProperties<TPen>(w, kPenProperties, o.Pen(), ForcedBy(o, "Pen", mode));
                         },
                         [](TPropertyReader& r, O& o, std::string_view name) {
                             return ReadPropertyIn<TPen>(r, kPenProperties, name, o.Pen());
                         }};

// A complete record leaves out the graph's font too: ParentFont, written after it, puts it back, and
// a copy would go stale when the graph's font changes while the snapshot is held.
const TNestedObject kFont{"Font", [](const O& o, TRecordMode) { return !o.ParentFont(); },
                          [](TPropertyWriter& w, const O& o, TRecordMode mode) {
                              WriteProperties<TFont>(w, kFontProperties, o.Font(), ForcedBy(o, "Font", mode));
                          },
                          [](TPropertyReader& r, O& o, std::string_view name) {
                              if (!ReadPropertyIn<TFont>(r, kFontProperties, name, o.Font()))
                                  return false;
                              // A font property read means the object has a font of its own, even when the
                              // value equals the graph's (the font does not report an assignment that changes
                              // nothing).
                              o.SetParentFont(false);
                              return true;
                          }};

const TPropertyDecl<O> kObjectValues[] = {
    {.Name = "Text",
     .Type = P::ptString,
     .Rule = R::srNotEmpty,
     .GetText = [](const O& o) { return o.Text(); },
     .SetText = [](O& o, const std::u16string& v) { o.SetText(v); }},
    {.Name = "Hint",
     .Type = P::ptString,
     .Rule = R::srNotEmpty,
     .GetText = [](const O& o) { return o.Hint(); },
     .SetText = [](O& o, const std::u16string& v) { o.SetHint(v); }},
    {.Name = "ParentFont",
     .Type = P::ptBoolean,
     .Default = 1,
     .Get = [](const O& o) -> int64_t { return o.ParentFont(); },
     .Set = [](O& o, int64_t v) { o.SetParentFont(v != 0); }},
    {.Name = "Options",
     .Type = P::ptSet,
     .Default = AllGraphObjectOptions.ToBits(),
     .Members = kObjectOptionNames,
     .Get = [](const O& o) -> int64_t { return o.Options().ToBits(); },
     .Set = [](O& o, int64_t v) { o.SetOptions(TGraphObjectOptions::FromBits(static_cast<uint32_t>(v))); }},
    {.Name = "Visible",
     .Type = P::ptBoolean,
     .Default = 1,
     .Get = [](const O& o) -> int64_t { return o.Visible(); },
     .Set = [](O& o, int64_t v) { o.SetVisible(v != 0); }},
    {.Name = "Tag",
     .Type = P::ptInteger,
     .Default = 0,
     .Get = [](const O& o) -> int64_t { return o.Tag(); },
     .Set = [](O& o, int64_t v) { o.SetTag(static_cast<int32_t>(v)); }},
    {.Name = "HasCustomData",
     .Type = P::ptBoolean,
     .Default = 0,
     .Get = [](const O& o) -> int64_t { return o.HasCustomData(); },
     .Set = [](O& o, int64_t v) { o.SetHasCustomData(v != 0); }},
};

const TGraphPropertyEntry kCommonPublished[] = {
    {.Value = &kObjectValues[0]}, // Text
    {.Value = &kObjectValues[1]}, // Hint
    {.Nested = &kBrush},          {.Nested = &kPen},
    {.Nested = &kFont},           {.Value = &kObjectValues[2]}, // ParentFont
    {.Value = &kObjectValues[3]},                               // Options
    {.Value = &kObjectValues[4]},                               // Visible
    {.Value = &kObjectValues[5]},                               // Tag
    {.Value = &kObjectValues[6]},                               // HasCustomData
};

// Payload: Int32 N, then the N bytes the application's OnObjectWrite handler wrote. A complete record
// of an object without custom data holds N = 0, which hands OnObjectRead an empty stream: the
// application's data of the object is reset to none.
const TExtraProperty kCommonExtra[] = {
    {"CustomData",
     [](TPropertyWriter& w, const O& o, TRecordMode mode) {
         if (!o.HasCustomData() && mode != TRecordMode::rmComplete)
             return;
         TMemoryStream data;
         if (o.HasCustomData())
             o.Owner()->FireObjectWrite(const_cast<O*>(&o), data);
         TMemoryStream payload;
         payload.WriteInt32(static_cast<int32_t>(data.Size()));
         payload.Write(data.Bytes().data(), data.Bytes().size());
         w.WritePropName("CustomData");
         w.WriteBinary(payload.Bytes());
     },
     [](TPropertyReader& r, O& o, TRecordReadState&) {
         TMemoryStream payload(r.ReadBinary());
         const int32_t n = payload.ReadInt32();
         if (n < 0)
             return;
         if (static_cast<uint64_t>(n) > payload.Remaining())
             throw EReadError();
         // The stored bytes alone, in the block they were read into rather than a copy of it.
         std::vector<uint8_t> bytes = payload.TakeBytes();
         bytes.erase(bytes.begin(), bytes.begin() + 4);
         bytes.resize(static_cast<size_t>(n));
         TMemoryStream data(std::move(bytes));
         o.Owner()->FireObjectRead(&o, data);
     }},
};

} // namespace

std::span<const TGraphPropertyEntry> CommonPublishedProperties()
{
    return kCommonPublished;
}

std::span<const TExtraProperty> CommonExtraProperties()
{
    return kCommonExtra;
}

std::span<const TPropertyDecl<TBrush>> BrushProperties()
{
    return kBrushProperties;
}

std::span<const TPropertyDecl<TPen>> PenProperties()
{
    return kPenProperties;
}

std::span<const TPropertyDecl<TFont>> FontProperties()
{
    return kFontProperties;
}

const TGraphClassProperties& ObjectProperties()
{
    static const TGraphClassProperties props{
        {kCommonPublished, kCommonPublished + std::size(kCommonPublished)},
        {kCommonExtra, kCommonExtra + std::size(kCommonExtra)},
        nullptr};
    return props;
}
