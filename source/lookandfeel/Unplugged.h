#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// The component property a module carries while its lifted drag picture is captured.
// Displays and look-and-feels that find it on themselves or a parent draw switched off.
const juce::Identifier& unpluggedProperty();

// True when the component or one of its ancestors carries the property.
bool isUnplugged (const juce::Component& component);

// Sets the property on a component for the guard's lifetime.
class ScopedUnplugged
{
public:
    explicit ScopedUnplugged (juce::Component& c);
    ~ScopedUnplugged();

private:
    juce::Component::SafePointer<juce::Component> component;

    JUCE_DECLARE_NON_COPYABLE (ScopedUnplugged)
};
} // namespace ui
