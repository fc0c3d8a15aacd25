// SPDX-License-Identifier: Apache-2.0
// The picture library of the designer's palette: the plan symbols of categories 2 to 4 (openings,
// furniture, fittings), each with its real-world size, and the pictures drawn from them.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

class TSketch;

// One scale for the whole library, so that pictures placed side by side on a plan agree.
constexpr int kCentimetresPerPixel = 2;

// Draws a symbol into a box of width x height drawing units (the picture's pixels at 100 %).
using TDrawSymbol = void (*)(TSketch& sketch, qreal width, qreal height);

struct TLibraryPicture
{
    int Category;
    int Item;
    const char16_t* Caption; // as the palette shows it
    // The footprint on the plan, in centimetres, across and down the picture.
    int WidthCm;
    int HeightCm;
    TDrawSymbol Draw;

    int Width() const { return WidthCm / kCentimetresPerPixel; }
    int Height() const { return HeightCm / kCentimetresPerPixel; }
    // "<category>_<item>.bmp", the name the designer looks the picture up by.
    QString FileName() const;
    QString CaptionText() const;
};

// Every picture of the palette, in palette order.
const std::vector<TLibraryPicture>& Library();

// The picture at 100 %: 24-bit RGB, the symbol in dark lines on white.
QImage RenderPicture(const TLibraryPicture& picture);
// The palette's 16 x 16 icon of the picture (transparent around the symbol).
QImage RenderPictureIcon(const TLibraryPicture& picture);

// The symbols, one function each, grouped by category (openings.cpp, furniture.cpp, fittings.cpp).
namespace Symbols {
void Door(TSketch& s, qreal w, qreal h);
void SlidingDoor(TSketch& s, qreal w, qreal h);
void FlatWindow(TSketch& s, qreal w, qreal h);
void BayWindow(TSketch& s, qreal w, qreal h);
void StraightStair(TSketch& s, qreal w, qreal h);
void SpiralStair(TSketch& s, qreal w, qreal h);

void SingleBed(TSketch& s, qreal w, qreal h);
void DoubleBed(TSketch& s, qreal w, qreal h);
void DoubleBedWithBedsideTables(TSketch& s, qreal w, qreal h);
void Armchair(TSketch& s, qreal w, qreal h);
void ThreeSeatSofa(TSketch& s, qreal w, qreal h);
void CornerSofa(TSketch& s, qreal w, qreal h);
void SquareTable(TSketch& s, qreal w, qreal h);
void LongTable(TSketch& s, qreal w, qreal h);
void TvCabinet(TSketch& s, qreal w, qreal h);
void Wardrobe(TSketch& s, qreal w, qreal h);
void Desk(TSketch& s, qreal w, qreal h);
void DiningTable(TSketch& s, qreal w, qreal h);

void Toilet(TSketch& s, qreal w, qreal h);
void Bathtub(TSketch& s, qreal w, qreal h);
void GasStove(TSketch& s, qreal w, qreal h);
void WashingMachine(TSketch& s, qreal w, qreal h);
void Plant(TSketch& s, qreal w, qreal h);
void WashBasin(TSketch& s, qreal w, qreal h);
void DoubleWashBasin(TSketch& s, qreal w, qreal h);
void Compass(TSketch& s, qreal w, qreal h);
} // namespace Symbols
