#include "Families.h"
#include "Materials.h"

namespace art
{
// A module held above the rack: a wide, soft shadow falling below it. The module itself
// covers (24, 24, 190, 600) of the image.
void paintLiftedShadow (juce::Graphics& g)
{
    juce::Path module;
    module.addRoundedRectangle (juce::Rectangle<float> (24.0f, 24.0f, 190.0f, 600.0f).reduced (2.0f, 0.0f), 6.0f);
    softShadow (g, module, juce::Colours::black.withAlpha (0.45f), 13.0f, { 0.0f, 11.0f });
    softShadow (g, module, juce::Colours::black.withAlpha (0.35f), 5.0f, { 0.0f, 4.0f });
}
} // namespace art
