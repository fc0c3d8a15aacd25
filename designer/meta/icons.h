// SPDX-License-Identifier: Apache-2.0
// The icons of the palette (one for every item of categories 0 to 4) and of the tool bar, drawn here in
// one style: dark outlines on white paper, a little colour for what acts or changes.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

struct TIcon
{
    QString FileName; // palette_<category>_<item>.png, tool_<action>.png or pen.png
    QString Label;    // what the palette or the tool bar calls it
    QImage Image;     // 16 x 16 (the pen 24 x 24), transparent around the drawing
};

// Palette icons in palette order, then the tool bar's, then the pen.
std::vector<TIcon> Icons();
