// SPDX-License-Identifier: Apache-2.0
// The palette of the designer window as a table: five categories of items, each item with its caption,
// hint and what a click on it does. The window builds its buttons from this table; the document applies
// the effects (TPlanDocument::PaletteClick), so the palette's behaviour is testable without a window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

enum class TPaletteEffect {
    peCommandMode, // category 0: a command mode, and for the insert tools a default class
    peTextBox,     // category 1: a text box with the item's caption as room name
    pePicture,     // categories 2 to 4: a picture element from the picture library
};

// What a category-0 item sets.
enum class TPaletteTool { ptPan, ptSelect, ptWall, ptRectangle, ptRoundRectangle };

struct TPaletteItem
{
    std::u16string_view Caption;
    std::u16string_view Hint;
    TPaletteTool Tool = TPaletteTool::ptSelect; // category 0 only
};

struct TPaletteCategory
{
    std::u16string_view Caption;
    uint32_t Color; // 0xBBGGRR, as the plan's colours are stored
    TPaletteEffect Effect;
    std::span<const TPaletteItem> Items;
};

// The five categories in order; category and item numbers are their indexes.
std::span<const TPaletteCategory> PaletteCategories();

// The picture of a picture item: meta/<category>_<item>.bmp in the program's folder.
std::filesystem::path PalettePicturePath(const std::filesystem::path& programFolder, int category, int item);
