// SPDX-License-Identifier: Apache-2.0
// The steps of the wall finder on a straightened grey picture (walls level or upright), in working
// pixels: the mask of what is wall, the straight pieces of it with their centre lines and
// thicknesses, the openings in them, and the corners joined. Used by DetectWalls, which turns the
// picture and the answer; kept apart so that each step can be looked at on its own.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "designer/trace/walldetector.h"

// A straight piece of wall: level (along x) or upright (along y), its centre line at Across from From
// to To, in working pixels.
struct TFoundWall
{
    bool Level = true;
    double Across = 0;
    double From = 0, To = 0;
    double Thickness = 0;
    double Confidence = 1;
    bool Dead = false;   // merged into another
    bool Joined = false; // meets another piece at a corner or a T
};

// A door or window between From and To along a piece's centre line.
struct TFoundOpening
{
    bool Level = true;
    double Across = 0;
    double From = 0, To = 0;
    bool Window = false;
    int Side = 1;  // doors: the swing towards +y (level) or +x (upright) when +1
    int Hinge = 1; // doors: the hinge at the jamb of the larger coordinate when +1
    double Confidence = 1;
};

// The thickness in plan units taken to a pen width in use when within one unit (2 cm; a quarter
// unit more for the measuring), else to a whole unit (at least one).
double SnapThickness(double units, const std::vector<double>& penWidths);

class TWallSearch
{
public:
    // grey: 8-bit, light evened out, walls level and upright; ppm: working pixels a metre.
    TWallSearch(const cv::Mat& grey, double ppm, const TDetectOptions& options);

    // The wall mask: filled walls (what survives an opening wider than any line), and the space
    // between two long parallel lines a wall's thickness apart (double-line and hatched walls).
    void FindMask();
    // The mask cut into level and upright pieces (each pixel going to the direction its run is
    // longer in), pieces split only by a crossing wall joined again, and blobs that are not wall
    // (a bold letter, a pillar-sized speck) left out.
    void FindPieces();
    // Gaps along pieces: a swing arc makes a door, lines along the gap a window; the pieces each
    // side joined through it (or the piece run on to the wall across).
    void FindOpenings();
    // Ends near a wall across taken onto its centre line: corners and T-joints close.
    void JoinCorners();

    const std::vector<TFoundWall>& Pieces() const { return fPieces; }
    const std::vector<TFoundOpening>& Openings() const { return fOpenings; }
    const cv::Mat& Ink() const { return fInk; }
    const cv::Mat& Mask() const { return fMask; }

private:
    int Px(double metres) const;
    // Pieces of one wall cut apart by a wall crossing it joined: collinear, alike, and wall all
    // the way between (the mask, or the body of a wall across: a double-line wall's faces break
    // off where walls meet it from either side, so two T-joints a little apart leave it hardly any
    // mask).
    void JoinInLine();
    // Each piece's thickness and centre line measured again on the grey picture across it, where
    // the mask is only good to a pixel or two: a solid wall is as thick as its ink, a wall drawn
    // with a line for each face (double-line, hatched) as far as from one line's middle to the
    // other's, not over the lines' outer edges, which a blurred photo spreads further.
    void MeasureAcross();
    bool MaskAt(double along, double across, bool level) const;
    // Ink within a pixel of the point, across the line.
    bool InkAt(double along, double across, bool level) const;
    // The piece across whose body a scan along self's line has reached at along, when self's line
    // meets it or passes its end by no more than reach. Its mask may stop short of the line: where
    // walls meet, the faces of a double-line wall break off, and a stretch of wall too short to be
    // found on its own (between a partition's end and a door in the outer wall) is still inside the
    // wall across as found.
    TFoundWall* AcrossAt(const TFoundWall& self, double along, double reach);
    // A level and an upright piece whose lines cross beyond an end of each, with both faces of each
    // drawn on to the other's band (a window either side of a corner, the corner's own square
    // between): run on to the corner, or the room inside leaks out there.
    void CloseFacedCorners();
    // Looks at the gap of a piece between from and to: a door, a window, or nothing.
    bool ClassifyGap(const TFoundWall& piece, double from, double to, TFoundOpening& out) const;
    // The same for a gap that may hold several openings with short pieces of wall between them.
    bool ClassifyGaps(const TFoundWall& piece, double from, double to, std::vector<TFoundOpening>& out) const;

    cv::Mat fGrey; // the picture
    cv::Mat fInk;  // 255 where the picture is dark
    cv::Mat fMask; // 255 where wall
    double fPpm;
    TDetectOptions fOptions;
    std::vector<TFoundWall> fPieces;
    std::vector<TFoundOpening> fOpenings;
};
