#include "lookandfeel/Unplugged.h"

namespace ui
{
const juce::Identifier& unpluggedProperty()
{
    static const juce::Identifier id ("rackUnplugged");
    return id;
}

bool isUnplugged (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (static_cast<bool> (c->getProperties().getWithDefault (unpluggedProperty(), false)))
            return true;
    return false;
}

ScopedUnplugged::ScopedUnplugged (juce::Component& c) : component (&c)
{
    c.getProperties().set (unpluggedProperty(), true);
}

ScopedUnplugged::~ScopedUnplugged()
{
    if (component != nullptr)
        component->getProperties().remove (unpluggedProperty());
}
} // namespace ui
