// SPDX-License-Identifier: Apache-2.0
// The pointer shapes a graph asks for, as Qt cursors: the standard shapes, and the graph's own seven
// images (numbers 51 to 57), drawn here as 32 x 32 monochrome cursors.
#pragma once

#include <QCursor>

#include "platform/input.h"

// The cursor for a pointer number; unknown numbers give the arrow.
QCursor ToQCursor(TCursor cursor);

// The registered image behind a graph pointer number (51..57), or nullptr for other numbers.
const QCursor* GraphCursorImage(TCursor cursor);
