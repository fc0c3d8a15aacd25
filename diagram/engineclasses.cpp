// The engine's own object classes, registered in their documented order: the first node and link
// classes registered become the defaults of every control created afterwards.
#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/nodeshapes.h"

namespace {
const TGraphObjectClass* const kEngineNodeClasses[] = {
    &TRectangularNode::ClassInfo, &TRoundRectangularNode::ClassInfo, &TEllipticNode::ClassInfo,
    &TTriangularNode::ClassInfo,  &TRhomboidalNode::ClassInfo,       &TPentagonalNode::ClassInfo,
    &THexagonalNode::ClassInfo,
};
} // namespace

void TGraphControl::RegisterEngineClasses()
{
    Register(&TGraphLink::ClassInfo);
    for (const auto* cls : kEngineNodeClasses)
        Register(cls);
}

void TGraphControl::UnregisterEngineClasses()
{
    for (auto it = std::rbegin(kEngineNodeClasses); it != std::rend(kEngineNodeClasses); ++it)
        Unregister(*it);
    Unregister(&TGraphLink::ClassInfo);
}
