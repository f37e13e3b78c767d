/*
 * Builds the static picture behind the controls as one image in device pixels. The caller first
 * turns the display's scale into a usable one with backgroundScaleFor(), then passes it to
 * renderRackBackground(), which paints from back to front: black, frame, faceplate, strip,
 * legends. All drawing is in editor points, and one transform maps them to pixels.
 */
#include "editor/RackBackground.h"

#include <cmath>

#include "editor/EditorLayout.h"
#include "lookandfeel/Rack.h"

namespace
{
const juce::Colour kNameplate { 0xffece9e1 };
constexpr int kMakerHeight = 11;
constexpr int kNameHeight = 30;

// Keeps the legend on one line, squeezing it horizontally no further than kTightestSqueeze.
void printLegend (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour,
                  const juce::Font& font)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawFittedText (text, area, juce::Justification::centredLeft, 1, Rack::kTightestSqueeze);
}
} // namespace

namespace ui
{
float backgroundScaleFor (float physicalScale) noexcept
{
    // Clamping can't repair a NaN, so non-finite scales are replaced first; finite ones are
    // limited, 12 becoming 8.
    if (! std::isfinite (physicalScale))
        return 1.0f;
    return juce::jlimit (kMinBackgroundScale, kMaxBackgroundScale, physicalScale);
}

juce::Image renderRackBackground (const Assets& assets, int width, int height, float scale)
{
    const auto pixelsWide = juce::jmax (1, juce::roundToInt ((float) width * scale));
    const auto pixelsHigh = juce::jmax (1, juce::roundToInt ((float) height * scale));
    // Opaque: the frame covers every pixel, and an RGB image is copied, not blended, on each paint.
    juce::Image image (juce::Image::RGB, pixelsWide, pixelsHigh, true);

    juce::Graphics g (image);
    // Uses the rounded pixel counts, not scale itself, so the drawing ends exactly at the image's
    // edges: 1001 points at 1.25 give 1251 pixels and a factor of 1251 / 1001.
    g.addTransform (juce::AffineTransform::scale ((float) pixelsWide / (float) width, (float) pixelsHigh / (float) height));

    g.fillAll (juce::Colour (kRackBlack));
    g.setOpacity (1.0f);
    assets.draw (g, assets.indexOf ("frame.cheeks"), {});
    assets.draw (g, assets.indexOf ("output.faceplate"), layout::outputFaceplate.toFloat());
    assets.draw (g, assets.indexOf ("zap.strip"), layout::zapStrip.toFloat());

    const auto& logo = layout::logo;
    printLegend (g, "VELDARION", logo.withHeight (kMakerHeight), Rack::silkscreen, Rack::uiFont (9.5f, 1.0f, 0.55f));
    // The name starts right below the 11-point line above it.
    printLegend (g, "HALCYRA", { logo.getX(), logo.getY() + kMakerHeight, logo.getWidth(), kNameHeight }, kNameplate,
                 Rack::uiFont (29.0f, 1.18f, 0.03f));
    printLegend (g, "OUTPUT", layout::outputTitle, Rack::silkscreen, Rack::uiFont (12.5f, 1.2f, 0.16f));
    return image;
}
} // namespace ui
