#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/PluginProcessor.h"

namespace test
{
// Sets a parameter as a host does, in its own units (a choice by index, a switch 0 or 1).
inline void setParameter (DualCompProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float parameterValue (DualCompProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

// A click as the framework delivers it to a component, at a point of its own.
inline juce::MouseEvent clickOn (juce::Component& target, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, 1, false };
}
} // namespace test
