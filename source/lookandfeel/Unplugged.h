#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Rack
{
// True while the component or one of its parents carries "rackUnplugged", the mark a
// module wears while its drag picture is taken: controls then draw switched off.
bool isUnplugged (const juce::Component& component);
} // namespace Rack
