// SPDX-License-Identifier: Apache-2.0
// The property table of nodes: bounds, caption alignment, background picture and its margins.
#include <array>

#include "diagram/graphnode.h"
#include "diagram/storage/objectrecord.h"
#include "diagram/stream/pictureformat.h"

namespace {

using O = TGraphObject;
using P = TPropertyType;
using R = TStoredRule;

// Member names of the NodeOptions set, given to its declaration as Members.
constexpr std::string_view kNodeOptionNames[] = {"gnoMovable", "gnoResizable", "gnoShowBackground"};

// Unchecked static casts: the object passed in must be a node.
TGraphNode& Node(O& o)
{
    return static_cast<TGraphNode&>(o);
}
const TGraphNode& Node(const O& o)
{
    return static_cast<const TGraphNode&>(o);
}

// Order matters: NodeProperties takes entries 0 to 6 before the background and entry 7 after it,
// so adding or moving an entry here shifts those indices. The four bounds use srAlways and are
// written even at a default value; each is bounded by kCoordinateLimit.
const TPropertyDecl<O> kNodeValues[] = {
    {.Name = "Left",
     .Rule = R::srAlways,
     .Limit = kCoordinateLimit,
     .Get = [](const O& o) -> int64_t { return Node(o).Left(); },
     .Set = [](O& o, int64_t v) { Node(o).SetLeft(static_cast<int>(v)); }},
    {.Name = "Top",
     .Rule = R::srAlways,
     .Limit = kCoordinateLimit,
     .Get = [](const O& o) -> int64_t { return Node(o).Top(); },
     .Set = [](O& o, int64_t v) { Node(o).SetTop(static_cast<int>(v)); }},
    {.Name = "Width",
     .Rule = R::srAlways,
     .Limit = kCoordinateLimit,
     .Get = [](const O& o) -> int64_t { return Node(o).Width(); },
     .Set = [](O& o, int64_t v) { Node(o).SetWidth(static_cast<int>(v)); }},
    {.Name = "Height",
     .Rule = R::srAlways,
     .Limit = kCoordinateLimit,
     .Get = [](const O& o) -> int64_t { return Node(o).Height(); },
     .Set = [](O& o, int64_t v) { Node(o).SetHeight(static_cast<int>(v)); }},
    {.Name = "Alignment",
     .Type = P::ptEnum,
     .Default = static_cast<int64_t>(TAlignment::taCenter),
     .Members = EnumNames<TAlignment>(),
     .Get = [](const O& o) -> int64_t { return static_cast<int64_t>(Node(o).Alignment()); },
     .Set = [](O& o, int64_t v) { Node(o).SetAlignment(static_cast<TAlignment>(v)); }},
    {.Name = "Layout",
     .Type = P::ptEnum,
     .Default = static_cast<int64_t>(TTextLayout::tlCenter),
     .Members = EnumNames<TTextLayout>(),
     .Get = [](const O& o) -> int64_t { return static_cast<int64_t>(Node(o).Layout()); },
     .Set = [](O& o, int64_t v) { Node(o).SetLayout(static_cast<TTextLayout>(v)); }},
    // The caption's distance from the border: at most a node's size (kCoordinateLimit).
    {.Name = "Margin",
     .Default = 8,
     .Limit = kCoordinateLimit,
     .Get = [](const O& o) -> int64_t { return Node(o).Margin(); },
     .Set = [](O& o, int64_t v) { Node(o).SetMargin(static_cast<int>(v)); }},
    {.Name = "NodeOptions",
     .Type = P::ptSet,
     .Default = AllGraphNodeOptions.ToBits(),
     .Members = kNodeOptionNames,
     .Get = [](const O& o) -> int64_t { return Node(o).NodeOptions().ToBits(); },
     .Set = [](O& o,
               int64_t v) { Node(o).SetNodeOptions(TGraphNodeOptions::FromBits(static_cast<uint32_t>(v))); }},
};

// The background picture: written when the node holds one, even an empty bitmap. A complete record
// of a node without one holds the payload of no picture (an empty class name), which empties it.
const TNestedObject kBackground{"Background",
                                [](const O& o, TRecordMode mode) {
                                    // Decides whether the Background block is written at all; a
                                    // picture of any kind is enough, even an empty bitmap.
                                    return Node(o).Background().Graphic() != nullptr ||
                                           mode == TRecordMode::rmComplete;
                                },
                                [](TPropertyWriter& w, const O& o, TRecordMode) {
                                    // The picture is written as a single binary Data property
                                    // inside the Background block; the layout of the bytes is
                                    // whatever SavePicturePayload produces.
                                    w.WritePropName("Data");
                                    w.WriteBinary(SavePicturePayload(Node(o).Background()));
                                },
                                [](TPropertyReader& r, O& o, std::string_view name) {
                                    // Returning false passes any other name inside Background back
                                    // to the caller; Data is the only name handled here.
                                    if (!SameIdent(name, "Data"))
                                        return false;
                                    LoadPicturePayload(Node(o).Background(), r.ReadBinary());
                                    return true;
                                }};

// Background margins are percentages of the node's width and height. Beyond ten times the node
// the picture would land far outside it, and its corners outside the coordinate range.
constexpr int32_t kBackgroundMarginLimit = 1000;

// Accepts -1000 to 1000 percent inclusive: 1000 and -1000 pass, while 1001 or -1001 is refused.
int32_t ReadBackgroundMargin(TPropertyReader& r)
{
    const int32_t v = r.ReadInteger();
    if (v > kBackgroundMarginLimit || v < -kBackgroundMarginLimit)
        RefuseValue();
    return v;
}

const TExtraProperty kNodeExtra[] = {
    {"BackgroundMargins",
     [](TPropertyWriter& w, const O& o, TRecordMode mode) {
         // An ordinary record leaves out margins that are zero on all four sides. A complete
         // record always carries the four integers, so restoring it also sets the margins back to
         // zero.
         const TRect& m = Node(o).BackgroundMargins();
         if (m == TRect() && mode != TRecordMode::rmComplete)
             return;
         w.WritePropName("BackgroundMargins");
         w.WriteInteger(m.Left);
         w.WriteInteger(m.Top);
         w.WriteInteger(m.Right);
         w.WriteInteger(m.Bottom);
     },
     [](TPropertyReader& r, O& o, TRecordReadState&) {
         // Read in the order they are written: Left, Top, Right, Bottom. Each value is checked as
         // it is read, and the node's margins are set only after all four are read.
         TRect m;
         m.Left = ReadBackgroundMargin(r);
         m.Top = ReadBackgroundMargin(r);
         m.Right = ReadBackgroundMargin(r);
         m.Bottom = ReadBackgroundMargin(r);
         Node(o).SetBackgroundMargins(m);
     }},
};

} // namespace

// Built once on first call and shared after that. The common published properties come first, then
// the node values through Margin, the Background block and NodeOptions. The extras follow: the
// common ones, then the node's margins.
const TGraphClassProperties& NodeProperties()
{
    static const TGraphClassProperties props = [] {
        TGraphClassProperties p;
        const auto common = CommonPublishedProperties();
        p.Published.assign(common.begin(), common.end());
        // The 7 counts the entries Left through Margin in kNodeValues and must change whenever
        // that table changes.
        for (size_t i = 0; i < 7; ++i) // Left ... Margin
            p.Published.push_back({.Value = &kNodeValues[i]});
        p.Published.push_back({.Nested = &kBackground});
        // Index 7 points to NodeOptions only while kNodeValues keeps its present order.
        p.Published.push_back({.Value = &kNodeValues[7]}); // NodeOptions
        const auto extra = CommonExtraProperties();
        p.Extra.assign(extra.begin(), extra.end());
        p.Extra.insert(p.Extra.end(), std::begin(kNodeExtra), std::end(kNodeExtra));
        return p;
    }();
    return props;
}
