// SPDX-License-Identifier: Apache-2.0
// Enumerations, sets and constants shared by the objects of a graph and the graph control.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/enumident.h"
#include "platform/types.h"

class TGraphObject;
class TGraphNode;
class TGraphLink;
class TGraphControl;

// What a change touched; an object reports a set of these once per change (or once per update batch).
enum class TGraphChangeFlag { gcView, gcData, gcText, gcPlacement, gcDependency };
using TGraphChangeFlags = TSet<TGraphChangeFlag>;

// Life-cycle and activity flags of an object.
enum class TGraphObjectState {
    osCreating,
    osDestroying,
    osLoading,
    osReading,
    osWriting,
    osUpdating,
    osDragging,
    osDragDisabled,
    osConverting
};
using TGraphObjectStates = TSet<TGraphObjectState>;

enum class TGraphObjectOption { goLinkable, goSelectable, goShowCaption };
using TGraphObjectOptions = TSet<TGraphObjectOption>;
inline constexpr TGraphObjectOptions AllGraphObjectOptions{
    TGraphObjectOption::goLinkable, TGraphObjectOption::goSelectable, TGraphObjectOption::goShowCaption};

enum class TGraphNodeOption { gnoMovable, gnoResizable, gnoShowBackground };
using TGraphNodeOptions = TSet<TGraphNodeOption>;
inline constexpr TGraphNodeOptions AllGraphNodeOptions{
    TGraphNodeOption::gnoMovable, TGraphNodeOption::gnoResizable, TGraphNodeOption::gnoShowBackground};

// The sides of a rectangle that a drag moves.
enum class TObjectSide { osLeft, osTop, osRight, osBottom };
using TObjectSides = TSet<TObjectSide>;
inline constexpr TObjectSides AllObjectSides{TObjectSide::osLeft, TObjectSide::osTop, TObjectSide::osRight,
                                             TObjectSide::osBottom};

// What happened to an object that others refer to.
enum class TReferenceChange { rcChanged, rcRemoved };

enum class TGraphCommandMode { cmViewOnly, cmPan, cmEdit, cmInsertNode, cmInsertLink };
enum class TGraphDrawOrder { doDefault, doNodesOnTop, doLinksOnTop };

// Hit-test codes: the low 16 bits are a set of the bits below, the upper 16 bits carry the index of a
// link point or segment.
using THitCode = uint32_t;
inline constexpr THitCode hitNone = 0;
inline constexpr THitCode hitUnselectable = 1;
inline constexpr THitCode hitLeft = 2;
inline constexpr THitCode hitTop = 4;
inline constexpr THitCode hitRight = 8;
inline constexpr THitCode hitBottom = 16;
inline constexpr THitCode hitTopLeft = 32;
inline constexpr THitCode hitTopRight = 64;
inline constexpr THitCode hitBottomLeft = 128;
inline constexpr THitCode hitBottomRight = 256;
inline constexpr THitCode hitBody = 512;
inline constexpr THitCode hitCaption = 1024;
inline constexpr THitCode hitPoint = 2048;
inline constexpr THitCode hitSegment = 4096;
// Asks BeginDrag to compute the hit code itself.
inline constexpr THitCode hitAsk = 0xFFFFFFFF;
// The marker, body and caption bits (2 to 1024): the parts of a node that a drag can move.
inline constexpr THitCode hitNodeParts = hitLeft | hitTop | hitRight | hitBottom | hitTopLeft | hitTopRight |
                                         hitBottomLeft | hitBottomRight | hitBody | hitCaption;

struct TGraphClassProperties;
// The property tables of the engine's stored classes (plain object, node, link), defined with the
// object schema in diagram/storage/.
const TGraphClassProperties& ObjectProperties();
const TGraphClassProperties& NodeProperties();
const TGraphClassProperties& LinkProperties();

// A registered class of graph objects: its name (as documents store it), its parent, how to make a
// bare instance (constructed, not yet finished; see TGraphObject; abstract classes have no Construct)
// and, where the class adds stored properties, its property table (diagram/storage/objectrecord.h).
// A class without a table of its own stores what its nearest ancestor with one stores.
struct TGraphObjectClass
{
    std::string_view Name;
    const TGraphObjectClass* Parent = nullptr;
    TGraphObject* (*Construct)(TGraphControl* owner) = nullptr;
    bool IsLinkClass = false;
    const TGraphClassProperties& (*Properties)() = nullptr;

    // The table the class's records are written and read with.
    const TGraphClassProperties& PropertyTable() const
    {
        const TGraphObjectClass* c = this;
        while (!c->Properties)
            c = c->Parent;
        return c->Properties();
    }

    bool InheritsFrom(const TGraphObjectClass* other) const
    {
        for (auto* c = this; c; c = c->Parent)
            if (c == other)
                return true;
        return false;
    }
    bool IsLink() const { return IsLinkClass; }
    bool IsNode() const { return !IsLinkClass; }
};
using TGraphNodeClass = const TGraphObjectClass*;
using TGraphLinkClass = const TGraphObjectClass*;

// End marks of a link, drawn at its first (Begin) or last (End) point.
enum class TLinkBeginEndStyle { lsNone, lsArrow, lsArrowSimple, lsCircle, lsDiamond };
template <> struct TEnumNames<TLinkBeginEndStyle>
{
    static constexpr std::string_view Names[] = {"lsNone", "lsArrow", "lsArrowSimple", "lsCircle",
                                                 "lsDiamond"};
};

// Points of a link that the user may not move.
enum class TGraphLinkOption { gloFixedStartPoint, gloFixedEndPoint, gloFixedBreakPoints };
using TGraphLinkOptions = TSet<TGraphLinkOption>;
template <> struct TEnumNames<TGraphLinkOption>
{
    static constexpr std::string_view Names[] = {"gloFixedStartPoint", "gloFixedEndPoint",
                                                 "gloFixedBreakPoints"};
};

// What NormalizeBreakPoints removes: points on top of their predecessor, points on a straight run.
enum class TLinkNormalizeOption { lnoDeleteSamePoint, lnoDeleteSameAngle };
using TLinkNormalizeOptions = TSet<TLinkNormalizeOption>;

// The edit a mouse press on a link does (or would do, while the pointer only hovers).
enum class TLinkChangeMode { lcmNone, lcmInsertPoint, lcmRemovePoint, lcmMovePoint, lcmMovePolyline };
