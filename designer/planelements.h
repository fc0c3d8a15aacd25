// SPDX-License-Identifier: Apache-2.0
// The three kinds of object a floor plan is drawn with: wall lines, picture elements (doors, windows,
// furniture from the picture library) and text boxes (room names). Documents name them by class, so
// RegisterPlanElements must run at start-up before any document is read.
#pragma once

#include <filesystem>
#include <string>

#include "designer/plan/wallsnap.h"
#include "diagram/graphlink.h"
#include "diagram/nodeshapes.h"
#include "platform/color.h"

// The pen new wall lines take; set by the designer's line-width buttons (1, 4 or 8) and colour box.
// Existing lines keep their pens.
extern int WallPenWidth;
extern TColor WallPenColor;

// A link drawn with the wall pen, without end marks, selectable but neither hookable nor captioned.
class TWallLine : public TGraphLink
{
    DIAGRAM_DECLARE_CLASS()

public:
    explicit TWallLine(TGraphControl* owner);

    // The pen's width and colour are stored even at their declared defaults: the constructor takes
    // the wall pen settings of the moment, so a thin black wall would otherwise reopen as thick as
    // the settings say then.
    bool StoresAlways(std::string_view propertyPath) const override;
    // Comings are told to the kept gaps of the openings (public: Create finishes objects through it).
    void AfterConstruction() override;
    // A dragged point (of a wall being drawn, or any point of a wall being reshaped) goes where
    // SnapWallPoint puts it (designer/plan/wallsnap.h): onto wall ends and centre lines, the start
    // of the wall, 15-degree directions (Shift: 45), the grid counted from the point before; Alt
    // held leaves it at the pointer.
    void HandleMouseMove(TShiftState shift, TPoint pt) override;
    // The press that starts a wall snaps its start as a dragged point would be (with no point
    // before); a right press during a point drag leaves the corner where the point is shown.
    void HandleMouseDown(TMouseButton button, TShiftState shift, TPoint pt) override;
    void HandleMouseUp(TMouseButton button, TShiftState shift, TPoint pt) override;
    // What the dragged point snapped to at the last move; Kind wskNone outside a point drag.
    const TWallSnap& LastSnap() const { return fLastSnap; }
    // A typed length: the end of the segment being drawn goes to end exactly, whatever snapping
    // would do, and the next segment starts there, as after a right click. False when no segment
    // is being drawn.
    bool FixSegmentEnd(TPoint end);

protected:
    // The wall drawn as its body (designer/plan/wallshape.h): square ends, mitred corners, cut where
    // doors and windows sit in it; a pen of width 1 stays a hairline.
    void DrawBody(TCanvas& canvas) override;
    TRect ComputeVisualRect() override;
    // Changes and goings are told to the kept gaps of the openings (plan/openinggaps.h).
    void BeforeDestruction() override;
    void ReportChange(TGraphChangeFlags flags) override;

private:
    bool fExact = false; // the point goes where it is told, unsnapped
    TWallSnap fLastSnap;
};

// A rectangle that shows only its background picture, stretched into it.
class TFPImageNode : public TRectangularNode
{
    DIAGRAM_DECLARE_CLASS()

public:
    explicit TFPImageNode(TGraphControl* owner) : TRectangularNode(owner) {}
    // Comings are told to the kept gaps of the openings (public: Create finishes objects through it).
    void AfterConstruction() override;

    // A picture element in the graph at (0, 0), as large as the picture in the file (the extension
    // picks the decoder). Raises the platform's file or picture error; nothing is added then.
    static TFPImageNode* Create2(TGraphControl* owner, const std::filesystem::path& backgroundImage);

protected:
    void DrawBody(TCanvas& canvas) override;
    void DrawBorder(TCanvas& canvas) override;
    void DrawWindowIn(TCanvas& canvas, const struct TSeatedOpening& seat);
    // Doors and windows cut the walls they sit in: their changes are told to the kept gaps.
    void BeforeDestruction() override;
    void ReportChange(TGraphChangeFlags flags) override;
};

// A rectangle that shows only its caption (and a background picture, which palette text boxes lack).
class TFPTextBoxNode : public TRectangularNode
{
    DIAGRAM_DECLARE_CLASS()

public:
    explicit TFPTextBoxNode(TGraphControl* owner) : TRectangularNode(owner) {}

    // A text box in the graph at (0, 0), 100 by 40, with the caption.
    static TFPTextBoxNode* Create2(TGraphControl* owner, const std::u16string& append);

protected:
    void DrawBody(TCanvas& canvas) override;
};

// Registers the engine's classes and the three plan elements with the class registry; call once at
// start-up (the designer and fpdtool do). Calling it again does nothing more.
void RegisterPlanElements();
