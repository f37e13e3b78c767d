#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"

// The ZAP! stage switch: a bat switch (up is on), a green LED and the lit or dark badge,
// with the "MODE" legend after the badge.
class ZapSwitchLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit ZapSwitchLookAndFeel (const ui::Assets& assets);

    // Where the badge art is drawn from; its own manifest offset applies on top.
    void setBadgeOrigin (juce::Point<int> origin) noexcept { badgeOrigin = origin; }
    juce::Point<int> getBadgeOrigin() const noexcept { return badgeOrigin; }

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;

private:
    const ui::Assets* assets;
    int batUp;
    int batDown;
    int ledOn;
    int ledOff;
    int badgeOn;
    int badgeOff;
    juce::Point<int> badgeOrigin;
};
