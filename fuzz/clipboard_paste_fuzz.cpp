// SPDX-License-Identifier: Apache-2.0
// The clipboard's native payload on untrusted bytes: another program (or another copy of the
// designer, of another version) put it there, and Paste reads it into the plan on screen. A paste
// that fails must leave the plan as it was; one that succeeds must leave the graph's indexes right,
// save and read back to the same bytes, and be measured (rooms and areas) without trouble.
// Seeds: fuzz/seeds/clipboard_paste (object lists of small plans, as a copy puts them there).
// Run with QT_QPA_PLATFORM=offscreen.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "designer/planelements.h"
#include "designer/rooms.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/stream/stream.h"
#include "platform/clipboard.h"

namespace {

std::vector<uint8_t> Save(TGraphControl& g)
{
    TMemoryStream out;
    g.SaveToStream(out);
    return out.TakeBytes();
}

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

TGraphControl& Graph()
{
    static TGraphControl* graph = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "clipboard_paste_fuzz";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
        RegisterPlanElements();
        return new TGraphControl;
    }();
    return *graph;
}

// A room with its name, and a selected object the paste deselects: what a plan on screen holds.
void StartPlan(TGraphControl& g)
{
    g.Clear();
    TGraphLink::CreateNew<TWallLine>(&g, nullptr, {{0, 0}, {200, 0}, {200, 160}, {0, 160}, {0, 0}}, nullptr);
    TGraphObject* name = g.InsertNode({80, 60, 120, 80}, &TFPTextBoxNode::ClassInfo);
    name->SetText(u"卧");
    name->SetSelected(true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TGraphControl& g = Graph();
    StartPlan(g);
    const std::vector<uint8_t> before = Save(g);
    TClipboardContent content;
    content.Data.emplace_back(std::string(TGraphControl::NativeClipboardFormat),
                              std::vector<uint8_t>(data, data + size));
    SetClipboardContent(content);
    bool pasted = false;
    try {
        pasted = g.PasteFromClipboard();
    } catch (const std::exception&) {
        // A payload that fails to read adds nothing.
        if (Save(g) != before)
            Fail("a failed paste changed the plan");
    }
    if (std::string fault = g.CheckIndexes(); !fault.empty())
        Fail("after the paste: " + fault);
    if (!pasted)
        return 0;
    const std::vector<uint8_t> first = Save(g);
    TMemoryStream reread(first);
    g.LoadFromStream(reread);
    if (Save(g) != first)
        Fail("save, load, save changed the pasted plan");
    // What the window does with every plan it shows.
    (void)MeasurePlan(g);
    return 0;
}
