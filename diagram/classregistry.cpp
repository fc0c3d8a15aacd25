// SPDX-License-Identifier: Apache-2.0
// The class registry shared by every graph control: the node and link classes that can be inserted
// and read from documents, and the engine's own classes in their documented order.
#include <algorithm>
#include <iterator>
#include <vector>

#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/nodeshapes.h"

namespace {

// The two class lists shared by every control, kept in registration order.
struct TClassRegistry
{
    std::vector<const TGraphObjectClass*> Nodes;
    std::vector<const TGraphObjectClass*> Links;

    std::vector<const TGraphObjectClass*>& ListFor(const TGraphObjectClass* cls)
    {
        return cls->IsLink() ? Links : Nodes;
    }
};

TClassRegistry& Registry()
{
    static TClassRegistry registry;
    return registry;
}

// The first node and link classes registered become the defaults of every control created afterwards.
const TGraphObjectClass* const kEngineNodeClasses[] = {
    &TRectangularNode::ClassInfo, &TRoundRectangularNode::ClassInfo, &TEllipticNode::ClassInfo,
    &TTriangularNode::ClassInfo,  &TRhomboidalNode::ClassInfo,       &TPentagonalNode::ClassInfo,
    &THexagonalNode::ClassInfo,
};

} // namespace

void TGraphControl::Register(const TGraphObjectClass* cls)
{
    auto& list = Registry().ListFor(cls);
    if (std::find(list.begin(), list.end(), cls) == list.end())
        list.push_back(cls);
}

void TGraphControl::Unregister(const TGraphObjectClass* cls)
{
    auto& list = Registry().ListFor(cls);
    list.erase(std::remove(list.begin(), list.end(), cls), list.end());
}

int TGraphControl::NodeClassCount()
{
    return static_cast<int>(Registry().Nodes.size());
}

int TGraphControl::LinkClassCount()
{
    return static_cast<int>(Registry().Links.size());
}

const TGraphObjectClass* TGraphControl::NodeClasses(int index)
{
    const auto& list = Registry().Nodes;
    if (index < 0 || index >= static_cast<int>(list.size()))
        throw EListError(FormatIndexMessage("List index out of bounds (%d)", index));
    return list[static_cast<size_t>(index)];
}

const TGraphObjectClass* TGraphControl::LinkClasses(int index)
{
    const auto& list = Registry().Links;
    if (index < 0 || index >= static_cast<int>(list.size()))
        throw EListError(FormatIndexMessage("List index out of bounds (%d)", index));
    return list[static_cast<size_t>(index)];
}

const TGraphObjectClass* TGraphControl::FindClass(std::string_view name)
{
    for (const auto* list : {&Registry().Nodes, &Registry().Links})
        for (const auto* cls : *list)
            if (SameIdent(cls->Name, name))
                return cls;
    return nullptr;
}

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
