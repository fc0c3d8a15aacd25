// SPDX-License-Identifier: Apache-2.0
// The designer's texts in the interface language. The plain tables (palette, commands) and the
// document keep their texts as written; the window asks here for what it shows, so that the catalog
// lookups live in one place and nothing that goes into a plan changes with the language.
#pragma once

#include <QString>

#include <exception>
#include <filesystem>
#include <string_view>
#include <vector>

class TPlanDocument;
struct TPlanProblem;

// A text of the palette table (categories, captions, hints), context "Palette".
QString PaletteText(std::u16string_view text);
// A text of the command table (captions, hints), context "Actions".
QString ActionText(std::u16string_view text);
// What the area check found, one line for the status bar: each problem's message translated (context
// "Rooms") with its arguments put in, joined by "；" ("" for none).
QString ProblemsText(const std::vector<TPlanProblem>& problems);
// The program's name as the window and its message boxes show it.
QString AppTitleText();
// The document's title (TPlanDocument::Title) with the program's name and the name of a never
// saved plan in the interface language; a file's own name is shown as it is.
QString TitleText(const TPlanDocument& document);
// Why the document at path could not be read (DescribeReadError), translated (context "Documents").
QString ReadErrorText(const std::exception& error, const std::filesystem::path& path);
// The message of an open that failed: which file, what is wrong with it, and that the plan on screen
// is as it was.
QString OpenErrorText(const std::exception& error, const std::filesystem::path& path);
