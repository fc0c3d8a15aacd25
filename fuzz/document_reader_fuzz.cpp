// SPDX-License-Identifier: Apache-2.0
// The document reader on untrusted bytes: loading, merging into a graph that already holds the
// document, and the round trip of whatever loaded (save, load, save must give the same bytes).
// Seed it with the valid documents of tests/data (worked_example, every_property, legacy_link,
// id_clash, unknown_end, merge_clash, custom_data), the documents with values beyond the read limits
// and pictures beyond the budget (err_pen_width_range, err_margin_range, err_text_spacing_range,
// err_font_height_range, err_background_margins_range, err_picture_budget), and the extreme values
// tests/data/make_hostile.py writes; what it finds goes back there as err_* fixtures.
// Run with QT_QPA_PLATFORM=offscreen; build the libraries with -fsanitize=fuzzer-no-link too, or the
// fuzzer sees no coverage of the reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>

#include <QGuiApplication>

#include "diagram/graphcontrol.h"
#include "diagram/stream/stream.h"

namespace {

TGraphControl& Graph()
{
    static TGraphControl* graph = [] {
        // Captions are measured while a document loads: the process needs its application first.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "document_reader_fuzz";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
        TGraphControl::RegisterEngineClasses();
        return new TGraphControl;
    }();
    return *graph;
}

std::vector<uint8_t> Save(TGraphControl& g)
{
    TMemoryStream out;
    g.SaveToStream(out);
    return out.TakeBytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TGraphControl& g = Graph();
    g.Clear();
    const std::span<const uint8_t> input(data, size);
    bool loaded = false;
    try {
        TMemoryStream in(input);
        g.LoadFromStream(in);
        loaded = true;
    } catch (const std::exception&) {
        // Documented failures; what was read before stays, which the steps below also exercise.
    }
    try {
        TMemoryStream in(input);
        g.MergeFromStream(in, 7, -3);
    } catch (const std::exception&) {
    }
    if (!loaded)
        return 0;
    TMemoryStream again(input);
    g.LoadFromStream(again);
    const std::vector<uint8_t> first = Save(g);
    TMemoryStream reread(first);
    g.LoadFromStream(reread);
    if (Save(g) != first) {
        std::fprintf(stderr, "save, load, save changed the document\n");
        std::abort();
    }
    return 0;
}
