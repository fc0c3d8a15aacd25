// SPDX-License-Identifier: Apache-2.0
// The property table of links: end marks, link options, caption placement, and the extra
// properties for the hooked ends and the points, with the legacy names older documents carry.
#include <array>
#include <cstdlib>

#include "diagram/graphlink.h"
#include "diagram/storage/objectrecord.h"
#include "diagram/stream/streamerrors.h"

namespace {

using O = TGraphObject;
using P = TPropertyType;

TGraphLink& Link(O& o)
{
    return static_cast<TGraphLink&>(o);
}
const TGraphLink& Link(const O& o)
{
    return static_cast<const TGraphLink&>(o);
}

const TPropertyDecl<O> kLinkValues[] = {
    {.Name = "BeginStyle",
     .Type = P::ptEnum,
     .Default = static_cast<int64_t>(TLinkBeginEndStyle::lsNone),
     .Members = EnumNames<TLinkBeginEndStyle>(),
     .Get = [](const O& o) -> int64_t { return static_cast<int64_t>(Link(o).BeginStyle()); },
     .Set = [](O& o, int64_t v) { Link(o).SetBeginStyle(static_cast<TLinkBeginEndStyle>(v)); }},
    {.Name = "BeginSize",
     .Default = 6,
     .Get = [](const O& o) -> int64_t { return Link(o).BeginSize(); },
     .Set = [](O& o, int64_t v) { Link(o).SetBeginSize(static_cast<uint8_t>(v)); }},
    {.Name = "EndStyle",
     .Type = P::ptEnum,
     .Default = static_cast<int64_t>(TLinkBeginEndStyle::lsArrow),
     .Members = EnumNames<TLinkBeginEndStyle>(),
     .Get = [](const O& o) -> int64_t { return static_cast<int64_t>(Link(o).EndStyle()); },
     .Set = [](O& o, int64_t v) { Link(o).SetEndStyle(static_cast<TLinkBeginEndStyle>(v)); }},
    {.Name = "EndSize",
     .Default = 6,
     .Get = [](const O& o) -> int64_t { return Link(o).EndSize(); },
     .Set = [](O& o, int64_t v) { Link(o).SetEndSize(static_cast<uint8_t>(v)); }},
    {.Name = "LinkOptions",
     .Type = P::ptSet,
     .Default = 0,
     .Members = EnumNames<TGraphLinkOption>(),
     .Get = [](const O& o) -> int64_t { return Link(o).LinkOptions().ToBits(); },
     .Set = [](O& o,
               int64_t v) { Link(o).SetLinkOptions(TGraphLinkOptions::FromBits(static_cast<uint32_t>(v))); }},
    {.Name = "TextPosition",
     .Default = -1,
     .Get = [](const O& o) -> int64_t { return Link(o).TextPosition(); },
     .Set = [](O& o, int64_t v) { Link(o).SetTextPosition(static_cast<int>(v)); }},
    // The caption's distance from its segment: at most the plan's extent (kCoordinateLimit).
    {.Name = "TextSpacing",
     .Default = 0,
     .Limit = kCoordinateLimit,
     .Get = [](const O& o) -> int64_t { return Link(o).TextSpacing(); },
     .Set = [](O& o, int64_t v) { Link(o).SetTextSpacing(static_cast<int>(v)); }},
};

void ReadSourceID(TPropertyReader& r, O&, TRecordReadState& s)
{
    s.SourceID = static_cast<uint32_t>(r.ReadInteger());
}

void ReadTargetID(TPropertyReader& r, O&, TRecordReadState& s)
{
    s.TargetID = static_cast<uint32_t>(r.ReadInteger());
}

// A point count above its payload is honoured up to this many points the payload does not cover;
// beyond that it is a lying count, so a few bytes of a hostile file cannot claim gigabytes.
constexpr uint64_t kMaxUncoveredBreakPoints = 1'048'576;

// A little-endian Int32 of the bytes that remain, the missing high bytes taken as 0.
int32_t ReadAvailableInt32(TStream& stream)
{
    uint8_t b[4] = {};
    stream.Read(b, 4);
    return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                                uint32_t{b[3]} << 24);
}

// Identifiers of 2^31 and more do not fit the signed integer tags and go out as vaInt64.
void WriteEndID(TPropertyWriter& w, std::string_view name, uint32_t id)
{
    w.WritePropName(name);
    w.WriteInteger(static_cast<int64_t>(id));
}

const TExtraProperty kLinkExtra[] = {
    // An end that is not hooked is 0 in a complete record: 0 names no object, so a reader hooks
    // nothing there and a restore releases an end hooked since.
    {"Source",
     [](TPropertyWriter& w, const O& o, TRecordMode mode) {
         if (Link(o).Source() || mode == TRecordMode::rmComplete)
             WriteEndID(w, "Source", Link(o).Source() ? Link(o).SourceID() : 0);
     },
     ReadSourceID},
    {"Target",
     [](TPropertyWriter& w, const O& o, TRecordMode mode) {
         if (Link(o).Target() || mode == TRecordMode::rmComplete)
             WriteEndID(w, "Target", Link(o).Target() ? Link(o).TargetID() : 0);
     },
     ReadTargetID},
    // Payload: Int32 C, then C pairs of Int32 X, Y; a complete record of a link without points has C = 0.
    {"BreakPoints",
     [](TPropertyWriter& w, const O& o, TRecordMode mode) {
         const TPoints& pts = Link(o).Polyline();
         if (pts.empty() && mode != TRecordMode::rmComplete)
             return;
         TMemoryStream payload;
         payload.WriteInt32(static_cast<int32_t>(pts.size()));
         for (const TPoint& p : pts) {
             payload.WriteInt32(p.X);
             payload.WriteInt32(p.Y);
         }
         w.WritePropName("BreakPoints");
         w.WriteBinary(payload.Bytes());
     },
     [](TPropertyReader& r, O&, TRecordReadState& s) {
         TMemoryStream payload(r.ReadBinary());
         const int32_t count = payload.ReadInt32();
         // The count sets the length; the point bytes there are fill the points in order (a cut-off
         // point too), and what they do not reach stays (0, 0). A negative count means nothing.
         const uint64_t covered = (payload.Remaining() + 7) / 8;
         if (count < 0 || static_cast<uint64_t>(count) > covered + kMaxUncoveredBreakPoints)
             throw EReadError();
         TPoints pts(static_cast<size_t>(count));
         for (TPoint& p : pts) {
             if (payload.Remaining() == 0)
                 break;
             p.X = ReadAvailableInt32(payload);
             p.Y = ReadAvailableInt32(payload);
             if (std::abs(int64_t{p.X}) > kCoordinateLimit || std::abs(int64_t{p.Y}) > kCoordinateLimit)
                 RefuseValue();
         }
         s.Points = std::move(pts);
     }},
    {"FromNode", nullptr, ReadSourceID},
    {"ToNode", nullptr, ReadTargetID},
    {"Kind", nullptr,
     [](TPropertyReader& r, O& o, TRecordReadState&) {
         const std::string kind = r.ReadIdent();
         if (SameIdent(kind, "lkundirected"))
             Link(o).SetEndStyle(TLinkBeginEndStyle::lsNone);
         else if (SameIdent(kind, "lkbidirected"))
             Link(o).SetBeginStyle(TLinkBeginEndStyle::lsArrow);
     }},
    {"ArrowSize", nullptr,
     [](TPropertyReader& r, O& o, TRecordReadState&) {
         Link(o).SetEndSize(static_cast<uint8_t>((int64_t{r.ReadInteger()} + 2) & 0xFF));
     }},
};

// Points before ends: replacing the points of a hooked link (a snapshot being restored) releases
// its ends, which the stored identifiers then hook again when the link is prepared. An end hooked to
// another object than the stored one (0 for none) lets go first, even when the points stayed.
void ApplyLinkState(O& o, const TRecordReadState& s)
{
    TGraphLink& link = Link(o);
    if (s.Points)
        link.SetPolyline(*s.Points);
    if (s.SourceID) {
        if (link.Source() && link.Source()->ID() != *s.SourceID)
            link.Unhook(link.Source());
        link.SetSourceID(*s.SourceID);
    }
    if (s.TargetID) {
        if (link.Target() && link.Target()->ID() != *s.TargetID)
            link.Unhook(link.Target());
        link.SetTargetID(*s.TargetID);
    }
}

} // namespace

const TGraphClassProperties& LinkProperties()
{
    static const TGraphClassProperties props = [] {
        TGraphClassProperties p;
        const auto common = CommonPublishedProperties();
        p.Published.assign(common.begin(), common.end());
        for (const auto& decl : kLinkValues)
            p.Published.push_back({.Value = &decl});
        const auto extra = CommonExtraProperties();
        p.Extra.assign(extra.begin(), extra.end());
        p.Extra.insert(p.Extra.end(), std::begin(kLinkExtra), std::end(kLinkExtra));
        p.AfterRead = ApplyLinkState;
        return p;
    }();
    return props;
}
