// SPDX-License-Identifier: Apache-2.0
// The DXF reader on untrusted bytes, and the finding of walls, doors, windows and room names in what
// it read. Seeds in seeds/dxf_reader: a small flat as ezdxf writes it in R12 and in 2000 with GBK
// texts, one of each entity kind (hatch boundaries of every edge type, splines, ellipses, MTEXT with
// its codes, dimensions, nested mirrored arrays of blocks), and blocks that refer to themselves.
// Run with QT_QPA_PLATFORM=offscreen.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "designer/cad/cadplan.h"
#include "designer/cad/dxfreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A small budget: the fuzzer's inputs are small, and a slow input is a finding of its own.
    TDxfBudget budget;
    budget.MaxEntities = 100'000;
    budget.MaxExpanded = 200'000;
    budget.Seconds = 5;
    const TDxfReadResult read = ReadDxf(std::string_view(reinterpret_cast<const char*>(data), size), budget);
    if (read.Ok()) {
        const TPlanProposal proposal = ProposePlan(*read.Drawing);
        (void)CheckUnits(*read.Drawing, DefaultWallLayers(*read.Drawing));
        (void)proposal;
    }
    return 0;
}
