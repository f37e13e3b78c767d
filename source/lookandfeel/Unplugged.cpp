/*
 * Searches a component and its parents for the unplugged marker, whose mere presence counts,
 * whatever its value.
 */
#include "lookandfeel/Unplugged.h"

namespace Rack
{
bool isUnplugged (const juce::Component& component)
{
    static const juce::Identifier unplugged ("rackUnplugged");

    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (c->getProperties().contains (unplugged))
            return true;
    return false;
}
} // namespace Rack
