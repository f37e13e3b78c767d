#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/SquareKey.h"

// Square header keys with a gear engraved on them; they carry no text.
class HeaderKeyLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit HeaderKeyLookAndFeel (const ui::Assets& assets);

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}

private:
    const ui::Assets* assets;
    ui::SquareKeyArt art;
};
