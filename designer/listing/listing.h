// SPDX-License-Identifier: Apache-2.0
// The listing picture: the plan cropped to what it holds, on white, at a size a listing site takes,
// with a title line (address and layout), a legend of the rooms and their areas, a scale bar, a north
// arrow, the disclaimer with the date and the agency's logo. One function paints it on any QPainter,
// so the picture on screen (the dialog's preview), the files fpdtool writes and the PDF and SVG for
// print come from the same drawing.
#pragma once

#include <QDate>
#include <QImage>
#include <QSize>
#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

#include "designer/rooms.h"
#include "diagram/errors.h"

class QPainter;
class TGraphControl;

// A picture that cannot be made as asked (a refused size, an unreadable logo, a file that cannot be
// written); the message is for the user as it stands.
class EListingError : public EGraphError
{
public:
    using EGraphError::EGraphError;
};

enum class TListingPreset {
    lp1024x768,    // 4:3, padded with white; never carries a logo (several sites refuse branded pictures)
    lp1420x800,    // the wide picture of the large portals
    lpLongest2048, // the longer side 2048 pixels, the other following the plan's shape
    lpCustom,      // CustomSize, or the plan at 1:100 at Dpi
};

// Mono and colour draw the plan as the canvas does; drafting draws it as a drawing office does, with
// dimension chains round it (designer/listing/drafting.h).
enum class TListingStyle { lsMono, lsColour, lsDrafting };
// What the picture shows of the flat: the plan seen from above, or the flat standing up (立体图).
enum class TListingView { lvPlan, lv3D };
// The drafting style's floors: the room kind's light colour, none, or the floor as laid (planks,
// tiles).
enum class TRoomFill { rfPlain, rfMono, rfFloor };
enum class TWallFill { wfSolid, wfHatched };
enum class TListingFormat { lfPng, lfJpeg, lfPdf, lfSvg };

// Sides a picture may have, in pixels.
inline constexpr int kMinListingSide = 100;
inline constexpr int kMaxListingSide = 20000;
// PDF and SVG are laid out at this many pixels per inch.
inline constexpr int kListingPrintDpi = 300;

struct TListingOptions
{
    TListingPreset Preset = TListingPreset::lpLongest2048;
    QSize CustomSize; // lpCustom: width x height in pixels; when empty, Dpi decides
    int Dpi = 0;      // lpCustom without a size: the plan drawn at 1:100 at this resolution
    QString Title;    // the address; the layout summary ("3室2厅1厨1卫") follows it
    bool Legend = true;
    bool ScaleBar = true;
    bool NorthArrow = true; // drawn only when the plan has a compass rose
    QString Disclaimer = QStringLiteral("仅供参考，以房本信息为准");
    QDate Date;                 // written after the disclaimer; invalid for today
    std::filesystem::path Logo; // a picture file; empty for none
    bool Branded = true;        // false leaves the logo out whatever Logo says
    TListingStyle Style = TListingStyle::lsMono;
    bool Furniture = true; // false hides furniture and fittings (doors, windows, stairs stay)
    TListingFormat Format = TListingFormat::lfPng;
    int JpegQuality = 90;
    QString BuildingArea; // 建筑面积 as the agent typed it ("" for none); shown as given
    // The drafting style's choices.
    TRoomFill RoomFill = TRoomFill::rfFloor;
    TWallFill WallFill = TWallFill::wfSolid;
    bool RoomAreas = true;   // each room's area under its name, where it fits
    bool TitleBlock = false; // a frame and a title block, for prints
    // The 3D view: the direction looked from (degrees, clockwise from the plan's bottom; eight
    // directions in the dialog) and the tilt of the view above the horizon.
    TListingView View = TListingView::lvPlan;
    double ViewAngle = 30;
    double ViewTilt = 35;
    // 全部导出: which views each preset is written in.
    bool BatchPlan = true;
    bool Batch3D = false;
};

// The logo the options name, or a null image when they name none or the picture is unbranded.
// Raises EListingError naming the file when it is missing or not a picture.
QImage LoadListingLogo(const TListingOptions& options);

// The size in pixels the options give for this plan. Raises EListingError for a side below
// kMinListingSide or beyond kMaxListingSide.
QSize ListingSize(TGraphControl& graph, const TPlanAreas& areas, const TListingOptions& options);

// Paints the picture into the device rectangle (0, 0, size) of painter: white, then the plan and what
// goes around it. logo may be null. The graph's drawing hooks and picture margin are set aside while
// the plan is recorded and put back afterwards.
void PaintListing(QPainter& painter, QSize size, TGraphControl& graph, const TPlanAreas& areas,
                  const TListingOptions& options, const QImage& logo);

// The picture as pixels, at ListingSize.
QImage RenderListing(TGraphControl& graph, const TPlanAreas& areas, const TListingOptions& options);

// Writes the picture in options.Format (PNG, JPEG at JpegQuality, vector PDF or SVG at
// kListingPrintDpi), whole or not at all. Raises EListingError.
void SaveListing(TGraphControl& graph, const TPlanAreas& areas, const TListingOptions& options,
                 const std::filesystem::path& file);

// The format a file name asks for by its extension (.png, .jpg/.jpeg, .pdf, .svg); false for others.
bool ListingFormatOf(const std::filesystem::path& file, TListingFormat& format);
// The file extension of the format, without the dot ("png", "jpg", "pdf", "svg").
QString ExtensionOf(TListingFormat format);

// 全部导出: every preset, branded and not, as files of one folder.
struct TListingBatchItem
{
    TListingPreset Preset;
    bool Branded;
    QString Suffix; // added to the plan's name: "_1024x768", "_2048_logo", ...
};
std::vector<TListingBatchItem> ListingBatch(bool withLogo);

// Writes the batch into folder as <baseName><suffix>.<format's extension> and answers the files: every
// item in the plan view (options.BatchPlan) and in the 3D view (options.Batch3D, "_3d" after the
// suffix); the plan alone when neither is asked.
// progress is called before each picture with its index and the count, and may answer false to stop.
std::vector<std::filesystem::path> SaveListingBatch(TGraphControl& graph, const TPlanAreas& areas,
                                                    const TListingOptions& options,
                                                    const std::filesystem::path& folder,
                                                    const QString& baseName,
                                                    const std::function<bool(int, int)>& progress = {});
