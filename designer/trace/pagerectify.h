// SPDX-License-Identifier: Apache-2.0
// A photographed page made flat again: the page's four corners found in the photo (or placed by the
// agent), and the picture of the page between them warped back to a rectangle, so that the plan on
// it is square before it is calibrated and its walls are looked for.
#pragma once

#include <QImage>
#include <QPointF>
#include <QString>

#include <array>
#include <optional>

// Corners of a page in picture pixels, in the order top-left, top-right, bottom-right, bottom-left.
using TPageCorners = std::array<QPointF, 4>;

// The page's corners: the largest convex quadrilateral standing out against its surroundings (a
// light sheet on a darker table), ordered as above. None when the picture shows no such
// quadrilateral covering at least a tenth of it (a scan whose page fills the picture has none).
std::optional<TPageCorners> FindPaperCorners(const QImage& picture);

// Whether the four points, taken in this order, make a convex quadrilateral whose sides are all at
// least a few pixels long (the agent may drag the corners anywhere, one onto another, or crossed).
bool IsConvexQuadrilateral(const TPageCorners& corners);

// The four points ordered top-left, top-right, bottom-right, bottom-left around their middle,
// whatever order they were given in.
TPageCorners OrderCorners(const TPageCorners& corners);

// The page between the corners warped to a rectangle as wide as the longer of its top and bottom
// sides and as high as the longer of its left and right sides (so nothing is thrown away; the
// calibration then sets the true scale, in each direction if need be). A null picture and a message
// in *error (when given) for corners that do not make a convex quadrilateral, or for a result beyond
// 100 megapixels.
QImage Rectify(const QImage& picture, const TPageCorners& corners, QString* error = nullptr);
