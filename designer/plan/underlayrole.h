// SPDX-License-Identifier: Apache-2.0
// The underlay: a picture of the flat's existing plan (a scan, a photo, a PDF page) lying under the
// plan for tracing. In the document it is an ordinary picture element at the back, locked, whose hint
// names its role and carries its settings after the role word ("底图;opacity=40;turn=1.5;ppm=78.74,78.74"),
// so that a reader that knows nothing of underlays shows the picture and ignores the rest. Here is what
// every part of the program needs to know of it without Qt: telling it apart (areas, listing pictures,
// exports and prints leave it out), reading and writing its settings, and how it is drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TCanvas;
class TGraphControl;
class TGraphNode;
class TGraphObject;

// The role word the hint starts with.
inline constexpr std::u16string_view kUnderlayRole = u"底图";

struct TUnderlaySettings
{
    int OpacityPercent = 40; // 10..100
    double TurnDegrees = 0;  // how far the stored picture was turned from the file's, clockwise
    // Picture pixels per metre of the flat across and down, once calibrated; 0 before.
    double PixelsPerMetreX = 0;
    double PixelsPerMetreY = 0;
    bool Calibrated() const { return PixelsPerMetreX > 0 && PixelsPerMetreY > 0; }
    friend bool operator==(const TUnderlaySettings&, const TUnderlaySettings&) = default;
};

// Whether the object is an underlay: a picture element whose hint starts with the role word.
bool IsUnderlay(const TGraphObject* object);

// The plan's underlay (the first one from the back), or none.
TGraphNode* FindUnderlay(const TGraphControl& graph);

// The hint for the settings, and the settings read back from a hint: none for a hint of another
// role; fields that are missing or unreadable keep their defaults, an opacity out of range is
// brought into it.
std::u16string UnderlayHint(const TUnderlaySettings& settings);
std::optional<TUnderlaySettings> ParseUnderlayHint(std::u16string_view hint);
TUnderlaySettings UnderlaySettingsOf(const TGraphObject& underlay);

// How the designer window draws the underlay on the screen: at its opacity. The drawer answers
// whether it drew; it is installed by the window's side (designer/trace/underlay.h).
using TUnderlayDrawer = bool (*)(const TGraphNode& underlay, TCanvas& canvas, double opacity);
void SetUnderlayDrawer(TUnderlayDrawer drawer);
// Called by the picture element's drawing for an underlay. An underlay is drawn only by the drawer,
// that is on the window's canvas: pictures, exports, prints and thumbnails leave it out.
void DrawUnderlay(const TGraphNode& underlay, TCanvas& canvas);

// Keeps the plan's underlays out of the pictures, exports and prints made while it lives: they are
// hidden meanwhile (so the picture's bounds are the plan's own) and shown again after, the plan's
// modified flag as it was.
class TUnderlayAside
{
public:
    explicit TUnderlayAside(TGraphControl& graph);
    ~TUnderlayAside();
    TUnderlayAside(const TUnderlayAside&) = delete;
    TUnderlayAside& operator=(const TUnderlayAside&) = delete;

private:
    TGraphControl& fGraph;
    std::vector<uint32_t> fHidden;
    bool fModified = false;
};
