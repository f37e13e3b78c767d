#include "displays/RenderedVUMeter.h"

#include <cmath>
#include <iterator>

#include "lookandfeel/ClipBlit.h"
#include "lookandfeel/Unplugged.h"

RenderedVUMeter::RenderedVUMeter (ui::Assets& a, juce::String faceName)
    : assets (a),
      housing (a.indexOf ("vu.housing")),
      face (a.indexOf (faceName)),
      glass (a.indexOf ("vu.glass"))
{
    setInterceptsMouseClicks (false, false);
}

void RenderedVUMeter::setTargetAngle (double degrees) noexcept
{
    if (std::isfinite (degrees))
        needle.target = degrees;
}

void RenderedVUMeter::ask (juce::Rectangle<int> area)
{
    pendingArea = pendingArea.getUnion (area);
    repaintPending = true;
    repaint (area);
}

bool RenderedVUMeter::advance (double dt, bool paintFrame)
{
    needle.advance (dt);
    const auto angle = (float) needle.position;

    if (! paintFrame)
    {
        if (repaintPending && angle != followedAngle)
        {
            followedAngle = angle;
            ask (needleArea (angle));
        }
        return false;
    }

    if (! (std::abs (angle - drawnAngle) > kRepaintThresholdDegrees))
        return false;

    drawnAngle = angle;
    followedAngle = angle;
    ++repaintCount;
    ask (needleArea (paintedAngle).getUnion (needleArea (angle)));
    return true;
}

juce::Rectangle<int> RenderedVUMeter::needleArea (float degrees) const noexcept
{
    const auto k = drawingScale();
    const auto& vu = assets.vu();
    const auto faceArea = vu.face * k;
    if (! (k > 0.0f) || faceArea.getWidth() <= 0.0f || faceArea.getHeight() <= 0.0f)
        return {};

    // The needle and its shadow as drawn, half their thickness and a pixel of
    // anti-aliasing around them, within the face that clips them.
    const auto theta = juce::degreesToRadians (degrees);
    const auto pivot = vu.pivot * k;
    const auto tip = pivot + juce::Point<float> (std::sin (theta), -std::cos (theta)) * (vu.radius * k);
    const auto shadow = juce::Point<float> (1.5f * k, 0.0f);
    const auto lines = juce::Rectangle<float> (pivot, tip)
                           .getUnion ({ pivot + shadow, tip + shadow + juce::Point<float> (0.0f, k) })
                           .expanded (0.8f * k + 1.0f);
    return lines.getIntersection (faceArea.toNearestIntEdges().toFloat())
        .translated (0.0f, centringShift())
        .getSmallestIntegerContainer();
}

juce::Image RenderedVUMeter::renderLayer (float scale, const std::vector<int>& assetIndices) const
{
    const auto w = juce::jmax (1, juce::roundToInt (scale * (float) getWidth()));
    const auto h = juce::jmax (1, juce::roundToInt (scale * (float) getHeight()));
    juce::Image layer (juce::Image::ARGB, w, h, true);

    const auto k = drawingScale();
    if (k > 0.0f)
    {
        juce::Graphics g (layer);
        g.addTransform (juce::AffineTransform::scale (scale));
        for (const auto index : assetIndices)
            assets.draw (g, index, { 0.0f, centringShift() }, k);
    }
    return layer;
}

void RenderedVUMeter::drawLayer (juce::Graphics& g, const juce::Image& layer, float s) const
{
    // Land the layer's pixels on whole device pixels, wherever the meter sits in its window.
    const auto* top = getTopLevelComponent();
    const auto origin = top->getLocalPoint (this, juce::Point<float>()) * s;
    const auto correction = (origin.roundToInt().toFloat() - origin) / s;

    // On whole device pixels already, at a whole scale, the layer is copied pixel for pixel.
    if (correction.isOrigin() && s == std::round (s) && g.getInternalContext().getPhysicalPixelScaleFactor() == s
        && layer.getWidth() == (int) s * getWidth()
        && layer.getHeight() == (int) s * getHeight())
    {
        ui::blitWithinClip (g, layer, getLocalBounds());
        return;
    }

    g.setOpacity (1.0f);
    g.drawImageTransformed (layer, juce::AffineTransform::scale (1.0f / s).translated (correction));
}

void RenderedVUMeter::paint (juce::Graphics& g)
{
    auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (s > 0.0f))
        s = 1.0f;
    s = juce::jlimit (0.5f, 8.0f, s);

    if (backLayer.isNull() || glassLayer.isNull() || layerWidth != getWidth() || layerHeight != getHeight()
        || std::abs (s - layerScale) >= 0.001f)
    {
        backLayer = renderLayer (s, { housing, face });
        glassLayer = renderLayer (s, { glass });
        layerWidth = getWidth();
        layerHeight = getHeight();
        layerScale = s;
        ++layerRenderCount;
        cover.physicalScale = 0.0f;
    }

    const auto k = drawingScale();
    const auto faceArea = assets.vu().face * k;
    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (cover.physicalScale != physical)
        outlineCover (faceArea, k, physical);

    drawLayer (g, backLayer, s);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::translation (0.0f, centringShift()));

        const bool unplugged = ui::isUnplugged (*this);
        const auto theta = unplugged ? kUnpluggedRadians : juce::degreesToRadians ((float) needle.position);
        if (faceArea.getWidth() > 0.0f && faceArea.getHeight() > 0.0f)
            drawNeedleAndCover (g, faceArea, k, theta, unplugged);
        paintedAngle = juce::radiansToDegrees (theta);
        pendingArea = {};
        repaintPending = false;
    }

    drawLayer (g, glassLayer, s);
}

void RenderedVUMeter::outlineCover (juce::Rectangle<float> faceArea, float k, float physical)
{
    // A shallow arc over the pivot whose shadow falls on the face.
    const auto x1 = faceArea.getX(), x2 = faceArea.getRight(), y2 = faceArea.getBottom();
    const auto yTop = y2 - 0.13f * faceArea.getHeight();

    juce::Path arc;
    arc.startNewSubPath (x1, yTop);
    arc.quadraticTo ((x1 + x2) * 0.5f, yTop - 5.0f * k, x2, yTop);

    cover.body.clear();
    cover.body.startNewSubPath (x1, y2);
    cover.body.lineTo (x1, yTop);
    cover.body.quadraticTo ((x1 + x2) * 0.5f, yTop - 5.0f * k, x2, yTop);
    cover.body.lineTo (x2, y2);
    cover.body.closeSubPath();

    const struct { float thickness, lift; } shadowStrokes[] { { 4.8f, 1.2f }, { 3.2f, 0.8f }, { 1.6f, 0.4f } };
    auto bounds = cover.body.getBounds();
    for (size_t i = 0; i < std::size (shadowStrokes); ++i)
    {
        cover.shadows[i].clear();
        juce::PathStrokeType (shadowStrokes[i].thickness * k)
            .createStrokedPath (cover.shadows[i], arc, juce::AffineTransform::translation (0.0f, -shadowStrokes[i].lift * k),
                                physical);
        bounds = bounds.getUnion (cover.shadows[i].getBounds());
    }
    cover.highlight.clear();
    juce::PathStrokeType (k).createStrokedPath (cover.highlight, arc, {}, physical);

    // Two points of margin: the centring shift may put the band's edges between pixels.
    cover.band = bounds.getUnion (cover.highlight.getBounds()).getSmallestIntegerContainer().expanded (2);
    cover.physicalScale = physical;
}

void RenderedVUMeter::drawNeedleAndCover (juce::Graphics& g, juce::Rectangle<float> faceArea, float k, float theta,
                                          bool unplugged) const
{
    g.reduceClipRegion (faceArea.toNearestIntEdges());

    const auto& vu = assets.vu();
    const auto pivot = vu.pivot * k;
    const auto tip = pivot + juce::Point<float> (std::sin (theta), -std::cos (theta)) * (vu.radius * k);

    g.setColour (juce::Colour (0x2e000000));
    g.drawLine ({ pivot + juce::Point<float> (1.5f * k, 0.0f), tip + juce::Point<float> (1.5f * k, k) }, 1.6f * k);
    g.setColour (juce::Colour (0xff1e140c));
    g.drawLine ({ pivot, tip }, 1.6f * k);

    if (g.clipRegionIntersects (cover.band))
    {
        // Only the band the cover lies in: the renderer sizes each shape's work by the clip.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (cover.band);
        g.setColour (juce::Colour (0x14000000));
        for (const auto& shadow : cover.shadows)
            g.fillPath (shadow);

        const auto y2 = faceArea.getBottom();
        const auto yTop = y2 - 0.13f * faceArea.getHeight();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff343434), 0.0f, yTop - 2.5f * k,
                                                 juce::Colour (0xff0e0e0e), 0.0f, y2, false));
        g.fillPath (cover.body);

        g.setColour (juce::Colour (0x38ffffff));
        g.fillPath (cover.highlight);
    }

    if (unplugged)
    {
        const auto h = faceArea.getHeight();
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
