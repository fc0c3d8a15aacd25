// The three kinds of object a floor plan is drawn with: wall lines, picture elements (doors, windows,
// furniture from the picture library) and text boxes (room names). Documents name them by class, so
// RegisterPlanElements must run at start-up before any document is read.
#pragma once

#include <filesystem>
#include <string>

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
    // Shift keeps the segment being drawn or the point being dragged at a multiple of 45 degrees
    // from the point before it (the one after, for the first point).
    void HandleMouseMove(TShiftState shift, TPoint pt) override;
};

// A rectangle that shows only its background picture, stretched into it.
class TFPImageNode : public TRectangularNode
{
    DIAGRAM_DECLARE_CLASS()

public:
    explicit TFPImageNode(TGraphControl* owner) : TRectangularNode(owner) {}

    // A picture element in the graph at (0, 0), as large as the picture in the file (the extension
    // picks the decoder). Raises the platform's file or picture error; nothing is added then.
    static TFPImageNode* Create2(TGraphControl* owner, const std::filesystem::path& backgroundImage);

protected:
    void DrawBody(TCanvas& canvas) override;
    void DrawBorder(TCanvas& canvas) override;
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
