/*
 * Draws a needle meter from cached layers, so that a frame is mostly image copies plus the
 * needle's two lines. advance steps the needle and asks for a repaint of just the area its old and
 * new angles touch; paint rebuilds the layers when the size or scale has changed, then puts down
 * housing and face, needle, cover and glass. The same needleLines serve the drawing and the
 * repaint areas, so the two agree. Face geometry is kept without the centring shift, which is
 * added when drawing or when handing out areas.
 */
#include "displays/RenderedVUMeter.h"

#include <cmath>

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
    // A NaN or infinite angle is dropped and the needle keeps its last target.
    if (std::isfinite (degrees))
        needle.target = degrees;
}

void RenderedVUMeter::ask (juce::Rectangle<int> area)
{
    // Areas asked for since the last paint add up here until paint empties them.
    pendingArea = pendingArea.getUnion (area);
    repaintPending = true;
    repaint (area);
}

// Steps the needle on every call but starts a repaint only on paint frames; returns true when it
// started one.
bool RenderedVUMeter::advance (double dt, bool paintFrame)
{
    needle.advance (dt);
    const auto angle = (float) needle.position;

    if (! paintFrame)
    {
        // paint draws the needle where it stands at that moment, not where it stood when the
        // repaint was asked for. While one is pending, the area has to grow with the needle or its
        // new position would be clipped.
        if (repaintPending && angle != followedAngle)
        {
            followedAngle = angle;
            ask (needleArea (angle));
        }
        return false;
    }

    // Measured from the angle last asked for, not from the previous step, so slow drift adds up
    // until it passes the threshold. The negated test also turns away a NaN.
    if (! (std::abs (angle - drawnAngle) > kRepaintThresholdDegrees))
        return false;

    drawnAngle = angle;
    followedAngle = angle;
    ++repaintCount;
    // paintedAngle is where the last paint really left the needle, which can differ from the angle
    // asked for; that is the place to erase.
    ask (needleArea (paintedAngle).getUnion (needleArea (angle)));
    return true;
}

// The face in the meter's coordinates before the centring shift, or empty when the scale or the
// face has no size. The negated test catches a NaN scale too.
juce::Rectangle<float> RenderedVUMeter::drawnFace() const noexcept
{
    const auto k = drawingScale();
    const auto faceArea = assets.vu().face * k;
    if (! (k > 0.0f) || faceArea.getWidth() <= 0.0f || faceArea.getHeight() <= 0.0f)
        return {};
    return faceArea;
}

juce::Rectangle<int> RenderedVUMeter::needleArea (float degrees) const noexcept
{
    const auto k = drawingScale();
    const auto faceArea = drawnFace();
    if (faceArea.isEmpty())
        return {};

    // The needle and its shadow as drawn, half their thickness and a pixel of
    // anti-aliasing around them, within the face that clips them.
    const auto drawn = needleLines (juce::degreesToRadians (degrees));
    const auto lines = juce::Rectangle<float> (drawn.needle.getStart(), drawn.needle.getEnd())
                           .getUnion ({ drawn.shadow.getStart(), drawn.shadow.getEnd() })
                           .expanded (kNeedleHalfWidth * k + 1.0f);
    // Cut to the same rounded rectangle paint clips to, then shifted and rounded outwards. The
    // crossing is included because its pixels come from different layers as the needle moves, even
    // beside the needle itself.
    return lines.getIntersection (faceArea.toNearestIntEdges().toFloat())
        .translated (0.0f, centringShift())
        .getSmallestIntegerContainer()
        .getUnion (coverCrossing (degrees));
}

juce::Image RenderedVUMeter::renderLayer (float scale, const std::vector<int>& assetIndices) const
{
    // At least one pixel each way, so a meter with no size still gets a valid image.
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

// Renders the cover in one of two settings: over housing and face, for where the needle stays
// clear of it, or alone under the glass, to be laid over the needle.
juce::Image RenderedVUMeter::renderCoverLayer (float scale, bool overTheFace) const
{
    auto layer = renderLayer (scale, overTheFace ? std::vector<int> { housing, face } : std::vector<int> {});
    const auto k = drawingScale();
    if (! (k > 0.0f))
        return layer;

    juce::Graphics g (layer);
    g.addTransform (juce::AffineTransform::scale (scale));
    if (const auto faceArea = drawnFace(); ! faceArea.isEmpty())
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::translation (0.0f, centringShift()));
        g.reduceClipRegion (faceArea.toNearestIntEdges());
        drawCover (g, faceArea, k);
    }
    // Drawn after the clip and shift are restored, so the glass lies over the cover and is not cut
    // to the face.
    if (! overTheFace)
        assets.draw (g, glass, { 0.0f, centringShift() }, k);
    return layer;
}

// The part of the face where the needle or its shadow can meet the cover, in whole shifted units.
// paint takes the cover from frontLayer inside it and from coveredLayer outside.
juce::Rectangle<int> RenderedVUMeter::coverCrossing (float degrees) const noexcept
{
    const auto k = drawingScale();
    const auto faceArea = drawnFace();
    if (faceArea.isEmpty())
        return {};

    // The rows the cover draws in: from the highest of its cast shadows, above the arc's
    // apex, down to the face's bottom edge; a pixel of anti-aliasing above them.
    const auto bottom = faceArea.getBottom();
    // The arc peaks 2.5 k above its ends, halfway to its control point, and the widest shadow
    // stroke reaches 1.2 k + 2.4 k = 3.6 k above that. Together that is 6.1 k, within the 6.5 k
    // allowed here.
    const auto top = bottom - 0.13f * faceArea.getHeight() - 6.5f * k - 1.0f;

    // Where the needle and its shadow run through those rows, as drawn.
    const auto theta = juce::degreesToRadians (degrees);
    const auto drawn = needleLines (theta);
    const juce::Line<float> lines[] { drawn.needle, drawn.shadow };
    float left = faceArea.getRight(), right = faceArea.getX();
    for (const auto& line : lines)
    {
        const auto dy = line.getEndY() - line.getStartY();
        auto from = 0.0f, to = 1.0f;
        // A nearly level line would divide by almost zero, so its whole length counts instead.
        if (std::abs (dy) > 1.0e-6f)
        {
            const auto a = (top - line.getStartY()) / dy, b = (bottom - line.getStartY()) / dy;
            // A line that misses the rows has both limits clamped to the same end and adds just
            // that point.
            from = juce::jlimit (0.0f, 1.0f, juce::jmin (a, b));
            to = juce::jlimit (0.0f, 1.0f, juce::jmax (a, b));
        }
        const auto x1 = line.getPointAlongLineProportionally (from).x, x2 = line.getPointAlongLineProportionally (to).x;
        left = juce::jmin (left, x1, x2);
        right = juce::jmax (right, x1, x2);
    }
    // Half the line's width across a row, and a pixel of anti-aliasing.
    const auto margin = kNeedleHalfWidth * k / juce::jmax (0.1f, std::abs (std::cos (theta))) + 1.0f;
    if (left > right)
        return {};
    return juce::Rectangle<float>::leftTopRightBottom (left - margin, top, right + margin, bottom)
        .getIntersection (faceArea.toNearestIntEdges().toFloat())
        .translated (0.0f, centringShift())
        .getSmallestIntegerContainer()
        .expanded (1);
}

juce::Point<float> RenderedVUMeter::layerCorrection (float s) const
{
    // Land the layers' pixels on whole device pixels, wherever the meter sits in its window.
    const auto origin = getTopLevelComponent()->getLocalPoint (this, juce::Point<float>()) * s;
    // With the origin at 10.3 and a scale of 1.5, the device position 15.45 rounds to 15, giving a
    // correction of -0.3 units.
    return (origin.roundToInt().toFloat() - origin) / s;
}

// Reads backLayer's size, so the layers must be up to date first. A context scale that paint has
// clamped, such as 10 down to 8, fails the comparison with the physical scale.
bool RenderedVUMeter::layersCopyPixelForPixel (const juce::Graphics& g, float s) const
{
    // On whole device pixels already, at a whole scale: what the layers hold is exactly
    // what drawing their contents here would give.
    return layerCorrection (s).isOrigin() && s == std::round (s)
        && g.getInternalContext().getPhysicalPixelScaleFactor() == s && backLayer.getWidth() == (int) s * getWidth()
        && backLayer.getHeight() == (int) s * getHeight();
}

void RenderedVUMeter::drawLayer (juce::Graphics& g, const juce::Image& layer, float s, bool pixelForPixel) const
{
    if (pixelForPixel)
    {
        ui::blitWithinClip (g, layer, getLocalBounds());
        return;
    }
    // Images are drawn at the context's current opacity, so it is set to full first.
    g.setOpacity (1.0f);
    g.drawImageTransformed (layer, juce::AffineTransform::scale (1.0f / s).translated (layerCorrection (s)));
}

// Copies inside within area and outside everywhere else. The two never overlap, so translucent
// pixels are blended once; an empty area leaves everything to outside.
void RenderedVUMeter::copyLayers (juce::Graphics& g, const juce::Image& outside, const juce::Image& inside,
                                  juce::Rectangle<int> area) const
{
    {
        juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion (area);
        ui::blitWithinClip (g, outside, getLocalBounds());
    }
    if (g.clipRegionIntersects (area))
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area);
        ui::blitWithinClip (g, inside, getLocalBounds());
    }
}

namespace
{
// Stops at the first pixel that lets anything through. The area must lie within the image, as
// pixels are read without a bounds check.
bool everyPixelOpaque (const juce::Image& image, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 255)
                return false;
    return true;
}
} // namespace

void RenderedVUMeter::findOpaqueBack()
{
    // Reset first, so that each early return leaves opaqueBack empty and painting falls back to
    // the layers with alpha.
    backOpaque = coveredOpaque = {};
    opaqueBack = {};
    const auto faceArea = drawnFace();
    const auto s = (int) layerScale;
    // Only a whole scale maps the area's edges onto layer pixel edges.
    if (faceArea.isEmpty() || (float) s != layerScale)
        return;

    // The face with the pixel a needle's repaint may round out to on every side, or, where
    // the housing lets something through there, the face alone.
    const auto shifted = faceArea.translated (0.0f, centringShift());
    for (const auto area : { shifted.getSmallestIntegerContainer().expanded (1), shifted.toNearestIntEdges() })
    {
        const auto inLayer = (area * s).getIntersection (backLayer.getBounds());
        // A candidate reaching past the layer is cut by the intersection and fails: a face at the
        // left edge expands to x = -1, which leaves the tighter one to try. Both layers must pass,
        // since copyBackLayers draws from both.
        if (inLayer == area * s && everyPixelOpaque (backLayer, inLayer) && everyPixelOpaque (coveredLayer, inLayer))
        {
            opaqueBack = area;
            // Without alpha these copies match the layers only inside opaqueBack, so they are used
            // only there.
            backOpaque = backLayer.convertedToFormat (juce::Image::RGB);
            coveredOpaque = coveredLayer.convertedToFormat (juce::Image::RGB);
            return;
        }
    }
}

void RenderedVUMeter::copyBackLayers (juce::Graphics& g, juce::Rectangle<int> crossing) const
{
    // A needle repaint usually fits in here and needs no blending at all. A larger clip is split
    // below into the part outside opaqueBack and the part inside.
    if (opaqueBack.contains (g.getClipBounds()))
    {
        copyLayers (g, coveredOpaque, backOpaque, crossing);
        return;
    }
    {
        juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion (opaqueBack);
        copyLayers (g, coveredLayer, backLayer, crossing);
    }
    if (! opaqueBack.isEmpty() && g.clipRegionIntersects (opaqueBack))
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (opaqueBack);
        copyLayers (g, coveredOpaque, backOpaque, crossing);
    }
}

void RenderedVUMeter::paint (juce::Graphics& g)
{
    auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (s > 0.0f))
        s = 1.0f;
    s = juce::jlimit (0.5f, 8.0f, s);

    // The layers depend on size and scale but not on the needle, so they last until one of those
    // changes.
    if (backLayer.isNull() || layerWidth != getWidth() || layerHeight != getHeight() || std::abs (s - layerScale) >= 0.001f)
    {
        backLayer = renderLayer (s, { housing, face });
        glassLayer = renderLayer (s, { glass });
        coveredLayer = renderCoverLayer (s, true);
        frontLayer = renderCoverLayer (s, false);
        layerWidth = getWidth();
        layerHeight = getHeight();
        layerScale = s;
        // Reads layerScale and the back and covered layers, so it has to come after they are set.
        findOpaqueBack();
        ++layerRenderCount;
    }

    const bool unplugged = ui::isUnplugged (*this);
    const auto theta = unplugged ? kUnpluggedRadians : juce::degreesToRadians ((float) needle.position);
    const auto k = drawingScale();
    const auto faceArea = assets.vu().face * k;
    const bool hasFace = faceArea.getWidth() > 0.0f && faceArea.getHeight() > 0.0f;

    // On the device grid the cover comes from the layers: drawn over the bare face, and
    // over the needle (composited apart, then laid on it) only where the needle runs under
    // its edge. Off the grid it is drawn where it falls, between pixels; and when unplugged
    // the dimmed face lies between the cover and the glass.
    const bool pixelForPixel = layersCopyPixelForPixel (g, s);
    const bool coverFromLayers = pixelForPixel && ! unplugged && hasFace;
    const auto crossing = coverFromLayers ? coverCrossing (juce::radiansToDegrees (theta)) : juce::Rectangle<int>();

    // The crossing gets the bare face here, so the needle can be drawn on it before the cover goes
    // on top.
    if (coverFromLayers)
        copyBackLayers (g, crossing);
    else
        drawLayer (g, backLayer, s, pixelForPixel);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::translation (0.0f, centringShift()));
        if (hasFace)
        {
            g.reduceClipRegion (faceArea.toNearestIntEdges());
            drawNeedle (g, k, theta);
            if (! coverFromLayers)
                drawCover (g, faceArea, k);
            if (unplugged)
                dimFace (g, faceArea);
        }
        // Records the angle really drawn, fixed or moving, for advance to erase next time.
        paintedAngle = juce::radiansToDegrees (theta);
        pendingArea = {};
        repaintPending = false;
    }
    // Outside the crossing the cover is already down with the back layers, so only the glass is
    // added there.
    if (coverFromLayers)
        copyLayers (g, glassLayer, frontLayer, crossing);
    else
        drawLayer (g, glassLayer, s, pixelForPixel);
}

// Angle 0 points straight up, since y grows downwards, and positive angles lean right. The shadow
// lies 1.5 k to the right with its tip a further k lower.
RenderedVUMeter::NeedleLines RenderedVUMeter::needleLines (float theta) const noexcept
{
    const auto k = drawingScale();
    const auto& vu = assets.vu();
    const auto pivot = vu.pivot * k;
    const auto tip = pivot + juce::Point<float> (std::sin (theta), -std::cos (theta)) * (vu.radius * k);
    const auto shadow = juce::Point<float> (1.5f * k, 0.0f);
    return { { pivot, tip }, { pivot + shadow, tip + shadow + juce::Point<float> (0.0f, k) } };
}

void RenderedVUMeter::drawNeedle (juce::Graphics& g, float k, float theta) const
{
    const auto lines = needleLines (theta);
    g.setColour (juce::Colour (0x2e000000));
    g.drawLine (lines.shadow, 2.0f * kNeedleHalfWidth * k);
    g.setColour (juce::Colour (0xff1e140c));
    g.drawLine (lines.needle, 2.0f * kNeedleHalfWidth * k);
}

void RenderedVUMeter::drawCover (juce::Graphics& g, juce::Rectangle<float> faceArea, float k) const
{
    // A shallow arc over the pivot whose shadow falls on the face.
    const auto x1 = faceArea.getX(), x2 = faceArea.getRight(), y2 = faceArea.getBottom();
    // For a face 100 high ending at y = 100 with k = 1, the arc's ends are at 87, its control
    // point at 82 and its peak at 84.5, where the cover's gradient starts.
    const auto yTop = y2 - 0.13f * faceArea.getHeight();

    juce::Path arc;
    arc.startNewSubPath (x1, yTop);
    arc.quadraticTo ((x1 + x2) * 0.5f, yTop - 5.0f * k, x2, yTop);

    juce::Path cover;
    cover.startNewSubPath (x1, y2);
    cover.lineTo (x1, yTop);
    cover.quadraticTo ((x1 + x2) * 0.5f, yTop - 5.0f * k, x2, yTop);
    cover.lineTo (x2, y2);
    cover.closeSubPath();

    g.setColour (juce::Colour (0x14000000));
    // The faint strokes overlap, so the shadow is darkest next to the arc. coverCrossing allows
    // for the reach of the widest, so a larger thickness or lift needs more room there too.
    const struct { float thickness, lift; } shadowStrokes[] { { 4.8f, 1.2f }, { 3.2f, 0.8f }, { 1.6f, 0.4f } };
    for (const auto& stroke : shadowStrokes)
        g.strokePath (arc, juce::PathStrokeType (stroke.thickness * k),
                      juce::AffineTransform::translation (0.0f, -stroke.lift * k));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff343434), 0.0f, yTop - 2.5f * k,
                                             juce::Colour (0xff0e0e0e), 0.0f, y2, false));
    g.fillPath (cover);

    g.setColour (juce::Colour (0x38ffffff));
    g.strokePath (arc, juce::PathStrokeType (k));
}

// Runs after the needle and cover, so it darkens them along with the face: an even wash, a shade
// fading out 45% of the way down, then a faint glow from the bottom centre.
void RenderedVUMeter::dimFace (juce::Graphics& g, juce::Rectangle<float> faceArea) const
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
