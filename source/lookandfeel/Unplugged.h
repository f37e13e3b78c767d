#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// Set on a module while its drag picture is captured, so the picture shows it switched off.
inline const juce::Identifier& unpluggedProperty()
{
    static const juce::Identifier id ("rackUnplugged");
    return id;
}

// True when the component or any of its parents carries the unplugged property.
inline bool isUnplugged (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (c->getProperties().getWithDefault (unpluggedProperty(), false))
            return true;
    return false;
}
} // namespace ui
