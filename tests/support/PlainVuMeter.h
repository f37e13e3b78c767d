#pragma once

#include <cmath>

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"
#include "displays/RenderedVUMeter.h"

namespace test
{
// The VU meter drawn the plain way, every layer straight through the renderer: the housing
// and face, the needle and its shadow, the cover with its cast shadow and highlight, the
// dimmed face when unplugged, and the glass (the cover left out on request). The meter's
// own paint must give these pixels. With the cover composited apart, the cover and the glass
// are drawn into a clear image of their own first, which is then laid over the needle: as the
// meter shows them where its needle runs under the cover's edge.
inline void paintVuMeterPlainly (juce::Graphics& g, const RenderedVUMeter& meter, const ui::Assets& assets,
                                 const char* faceName, float needleDegrees, bool unplugged, bool withCover = true,
                                 bool coverCompositedApart = false)
{
    auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (s > 0.0f))
        s = 1.0f;
    s = juce::jlimit (0.5f, 8.0f, s);

    const auto k = (float) meter.getWidth() / 170.0f;
    const auto shift = ((float) meter.getHeight() - 95.0f * k) * 0.5f;
    const auto drawLayer = [&] (const juce::Image& layer) {
        const auto origin = meter.getTopLevelComponent()->getLocalPoint (&meter, juce::Point<float>()) * s;
        const auto correction = (origin.roundToInt().toFloat() - origin) / s;
        g.setOpacity (1.0f);
        g.drawImageTransformed (layer, juce::AffineTransform::scale (1.0f / s).translated (correction));
    };

    drawLayer (meter.renderLayer (s, { assets.indexOf ("vu.housing"), assets.indexOf (faceName) }));
    juce::Image front; // the cover and the glass, when composited apart
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::translation (0.0f, shift));
        const auto& vu = assets.vu();
        const auto faceArea = vu.face * k;
        const auto h = faceArea.getHeight();
        g.reduceClipRegion (faceArea.toNearestIntEdges());

        const auto theta = unplugged ? RenderedVUMeter::kUnpluggedRadians : juce::degreesToRadians (needleDegrees);
        const auto pivot = vu.pivot * k;
        const auto tip = pivot + juce::Point<float> (std::sin (theta), -std::cos (theta)) * (vu.radius * k);
        g.setColour (juce::Colour (0x2e000000));
        g.drawLine ({ pivot + juce::Point<float> (1.5f * k, 0.0f), tip + juce::Point<float> (1.5f * k, k) }, 1.6f * k);
        g.setColour (juce::Colour (0xff1e140c));
        g.drawLine ({ pivot, tip }, 1.6f * k);

        const auto drawCover = [&] (juce::Graphics& c) {
            const auto x1 = faceArea.getX(), x2 = faceArea.getRight(), y2 = faceArea.getBottom();
            const auto yTop = y2 - 0.13f * h;
            juce::Path arc;
            arc.startNewSubPath (x1, yTop);
            arc.quadraticTo ((x1 + x2) * 0.5f, yTop - 5.0f * k, x2, yTop);
            juce::Path cover;
            cover.startNewSubPath (x1, y2);
            cover.lineTo (x1, yTop);
            cover.quadraticTo ((x1 + x2) * 0.5f, yTop - 5.0f * k, x2, yTop);
            cover.lineTo (x2, y2);
            cover.closeSubPath();

            if (! withCover)
                arc.clear(), cover.clear();
            c.setColour (juce::Colour (0x14000000));
            for (const auto& [thickness, lift] : { std::pair { 4.8f, 1.2f }, { 3.2f, 0.8f }, { 1.6f, 0.4f } })
                c.strokePath (arc, juce::PathStrokeType (thickness * k), juce::AffineTransform::translation (0.0f, -lift * k));
            c.setGradientFill (juce::ColourGradient (juce::Colour (0xff343434), 0.0f, yTop - 2.5f * k,
                                                     juce::Colour (0xff0e0e0e), 0.0f, y2, false));
            c.fillPath (cover);
            c.setColour (juce::Colour (0x38ffffff));
            c.strokePath (arc, juce::PathStrokeType (k));
        };
        if (! coverCompositedApart)
            drawCover (g);
        else if (withCover)
        {
            front = juce::Image (juce::Image::ARGB, juce::roundToInt (s * (float) meter.getWidth()),
                                 juce::roundToInt (s * (float) meter.getHeight()), true);
            {
                juce::Graphics c (front);
                c.addTransform (juce::AffineTransform::scale (s));
                {
                    juce::Graphics::ScopedSaveState saved (c);
                    c.addTransform (juce::AffineTransform::translation (0.0f, shift));
                    c.reduceClipRegion (faceArea.toNearestIntEdges());
                    drawCover (c);
                }
                assets.draw (c, assets.indexOf ("vu.glass"), { 0.0f, shift }, k);
            }
        }

        if (unplugged)
        {
            g.setColour (juce::Colour (0xbd15130f));
            g.fillRect (faceArea);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x8c000000), 0.0f, faceArea.getY(),
                                                     juce::Colour (0x00000000), 0.0f, faceArea.getY() + 0.45f * h, false));
            g.fillRect (faceArea);
            const auto glow = faceArea.getRelativePoint (0.5f, 1.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x0dd8cbb4), glow, juce::Colour (0x00ffffff),
                                                     glow.translated (0.0f, -0.6f * h), true));
            g.fillRect (faceArea);
        }
    }
    drawLayer (front.isValid() ? front : meter.renderLayer (s, { assets.indexOf ("vu.glass") }));
}
} // namespace test
