// SPDX-License-Identifier: Apache-2.0
// TGraphScrollBar: the settings and arithmetic of one of the graph control's two scroll bars. Ranges
// and positions are in zoomed pixels (graph x lies at x * Zoom / 100); the scrollable area starts at
// graph coordinate 0. The window's own scroll bar only shows what this object computes.
#pragma once

#include <cstdint>
#include <string_view>

#include "diagram/persistent.h"
#include "platform/color.h"
#include "platform/host.h"

class TGraphControl;

class TGraphScrollBar : public TPersistent
{
public:
    TGraphScrollBar(TGraphControl* owner, TScrollBarKind kind);

    std::string_view ClassName() const override { return "TGraphScrollBar"; }
    // From another bar: its range, then Visible, Position, ButtonSize, Color, ParentColor, Increment,
    // Margin, Smooth, Size, Style, ThumbSize, Tracking, in this order.
    void Assign(const TPersistent* Source) override;

    TGraphControl* Owner() const { return fOwner; }
    TScrollBarKind Kind() const { return fKind; }
    int Range() const { return fRange; }
    // The largest position the bar allows now.
    int CalcRange() const { return fCalcRange; }
    // Position when Visible, else 0.
    int ScrollPos() const { return fVisible ? fPosition : 0; }

    int Position() const { return fPosition; }
    // Clamps to 0..CalcRange; a change scrolls the view by the difference.
    void SetPosition(int value);
    int Increment() const { return fIncrement; }
    void SetIncrement(int value);
    int PageIncrement() const { return fPageIncrement; }
    uint16_t Margin() const { return fMargin; }
    void SetMargin(uint16_t value);
    bool Visible() const { return fVisible; }
    void SetVisible(bool value);
    bool Tracking() const { return fTracking; }
    void SetTracking(bool value) { fTracking = value; }
    bool Smooth() const { return fSmooth; }
    void SetSmooth(bool value) { fSmooth = value; }
    int Delay() const { return fDelay; }
    void SetDelay(int value) { fDelay = value; }
    int ButtonSize() const { return fButtonSize; }
    void SetButtonSize(int value);
    TColor Color() const { return fColor; }
    void SetColor(TColor value);
    bool ParentColor() const { return fParentColor; }
    void SetParentColor(bool value);
    int Size() const { return fSize; }
    void SetSize(int value);
    TScrollBarStyle Style() const { return fStyle; }
    void SetStyle(TScrollBarStyle value);
    int ThumbSize() const { return fThumbSize; }
    void SetThumbSize(int value);

    // Whether the bar is shown: Visible, and the window displays it.
    bool IsScrollBarVisible() const;
    // For the horizontal bar, when shown: to the right end when the control lays out right to left,
    // else to the start.
    void ChangeBiDiPosition();

    // The graph control drives these.
    // The client extent along this bar's axis, adjusted for the other bar: AsIs takes the window as
    // it is; otherwise AssumeOther counts the other bar as displayed, or not.
    int ViewExtent(bool asIs, bool assumeOther) const;
    // Whether the content is longer than the view with no other bar counted.
    bool NeedsScrolling() const;
    // Recomputes the extent of the graph along the axis and refreshes the bars when the range changes.
    void ComputeExtent();
    // Range := the zoomed extent; a change refreshes both bars.
    void SetExtent(int extent);
    // Sends range, page and position to the window and clamps the position to what it allows now.
    void ApplyToWindow(bool asIs, bool assumeOther);
    // A scroll request from the window; thumbPos is the 16-bit thumb position it carried.
    void HandleScrollMessage(TScrollCode code, int thumbPos);

private:
    // Moves by delta through the Position setter.
    void MoveBy(int delta) { SetPosition(fPosition + delta); }
    void AppearanceChanged();

    TGraphControl* fOwner;
    int fIncrement = 8;
    int fPageIncrement = 80;
    int fPosition = 0;
    int fRange = 0;
    int fCalcRange = 0;
    TScrollBarKind fKind;
    uint16_t fMargin = 0;
    bool fVisible = true;
    bool fTracking = false;
    bool fSmooth = false;
    int fDelay = 10;
    int fButtonSize = 0;
    TColor fColor = clBtnHighlight;
    bool fParentColor = true;
    int fSize = 0;
    TScrollBarStyle fStyle = TScrollBarStyle::ssRegular;
    int fThumbSize = 0;
    int fPageDiv = 12;
    int fLineDiv = 4;
    bool fUpdateNeeded = true;
    // What the window's bar was last told, so that a position change alone can be sent again.
    TScrollInfo fSentInfo;
    bool fSent = false;
};
