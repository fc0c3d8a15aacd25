// SPDX-License-Identifier: Apache-2.0
// The underlay in the plan (see designer/plan/underlayrole.h for how it is stored): put in, replaced,
// turned, calibrated, rectified, faded and taken out, and the mapping between its picture's pixels
// and plan units. The picture is kept as JPEG data (the document's TJPEGImage): a page of a plan at
// 300 dpi is 26 MB as a 24-bit bitmap and one or two as JPEG at quality 90, whose ringing stays
// within a few grey levels of the lines a tracer looks at; photos were JPEG to begin with.
#pragma once

#include <QImage>
#include <QPointF>
#include <QString>

#include "designer/plan/proposal.h"
#include "designer/plan/underlayrole.h"
#include "designer/trace/pagerectify.h"
#include "designer/trace/picturefile.h"
#include "platform/types.h"

class TGraphControl;
class TGraphNode;

// The window's way of drawing underlays: at their opacity on its canvas, nowhere else. Installing
// it again changes nothing.
void InstallUnderlayDrawer();

// Puts the picture under the plan, replacing the underlay there, its top-left at topLeft (plan
// units), at the back, locked. pixelsPerMetre is the picture's scale when known (a PDF page of a
// known scale, or a picture calibrated before); else the picture is taken for a 1:100 plan at its
// own resolution, or at 200 dpi when it has none, and waits for calibrating.
TGraphNode& PutUnderlay(TGraphControl& graph, const QImage& picture, double pixelsPerMetre, TPoint topLeft,
                        double dpi = 0);
// Takes the plan's underlay out; false when there was none.
bool RemoveUnderlay(TGraphControl& graph);

// The underlay's picture, decoded.
QImage UnderlayImage(const TGraphNode& underlay);

// Plan units to the picture's pixels and back, through the underlay's bounds.
QPointF PlanToPicture(const TGraphNode& underlay, QPointF plan);
QPointF PictureToPlan(const TGraphNode& underlay, QPointF pixel);

void SetUnderlayOpacity(TGraphNode& underlay, int percent);
// Moves the underlay by so many plan units (it is locked against the pointer's ordinary drags).
void MoveUnderlay(TGraphNode& underlay, int dx, int dy);
// Turns the picture by degrees (clockwise on the screen) about its middle, which stays where it is;
// the scale stays.
void TurnUnderlay(TGraphNode& underlay, double degrees);
// Scales the underlay to pixelsPerMetreX across and pixelsPerMetreY down, the plan point `keep`
// staying over the same spot of the picture.
void CalibrateUnderlay(TGraphNode& underlay, double pixelsPerMetreX, double pixelsPerMetreY, QPointF keep);
// Replaces the picture by the page between the corners (picture pixels) warped flat; its top-left
// stays. The scale is lost (the page's size is new): the underlay needs calibrating again. False,
// with a message in *error and nothing changed, for corners that make no convex quadrilateral.
bool RectifyUnderlay(TGraphNode& underlay, const TPageCorners& corners, QString* error);

// The picture the wall finder reads, the same scale across and down (the picture stretched down
// when the calibration found it squeezed), with that scale in *pixelsPerMetre.
QImage DetectionPicture(const TGraphNode& underlay, double* pixelsPerMetre);
// The finder's answer on DetectionPicture moved into the plan: units from the picture's corner
// become plan units where the underlay lies.
TPlanProposal PlacedProposal(const TGraphNode& underlay, const TPlanProposal& found);
