// SPDX-License-Identifier: Apache-2.0
// The Qt side of TRegion, for the parts of the seam that clip or draw with regions.
#pragma once

#include <QRegion>

#include "platform/region.h"

struct TRegion::Impl
{
    QRegion Rgn;
};

inline const QRegion& ToQRegion(const TRegion& r)
{
    return r.impl().Rgn;
}

inline TRegion FromQRegion(QRegion q)
{
    TRegion r;
    r.impl().Rgn = std::move(q);
    return r;
}
