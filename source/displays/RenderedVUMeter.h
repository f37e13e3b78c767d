#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"
#include "displays/NeedleMovement.h"

// A moving-coil meter drawn from the artwork: housing and printed face, a needle drawn in
// code, a cover over the pivot and the glass. The refresh loop sets where the needle
// heads and advances it every display frame; the meter holds nothing of the processor.
class RenderedVUMeter : public juce::Component
{
public:
    static constexpr double kZeroMarkDegrees = 23.0;
    static constexpr float kUnpluggedRadians = juce::degreesToRadians (-47.0f); // where an unpowered movement rests

    RenderedVUMeter (ui::Assets& assets, juce::String faceName);

    // Degrees from straight up, positive to the right; a non-finite angle is ignored.
    void setTargetAngle (double degrees) noexcept;
    double getTargetAngle() const noexcept { return needle.target; }
    double getNeedleAngle() const noexcept { return needle.position; }
    double getNeedleVelocity() const noexcept { return needle.velocity; }

    // Moves the needle on by dt seconds. On a frame where the caller paints, asks for a
    // repaint when the needle moved more than a hundredth of a degree since the last one,
    // and answers whether it did. Only the needle's old and new places are repainted; on
    // the frames in between, a repaint still pending is widened to where the needle went,
    // since the paint draws it where it is by then.
    bool advance (double dt, bool paintFrame = true);

    // The pixels the needle and its shadow can touch at this angle, the face under them,
    // and where the needle crosses under the cover.
    juce::Rectangle<int> needleArea (float degrees) const noexcept;
    // Where at this angle the needle and its shadow run under the cover's edge and its cast
    // shadow: there the cover, composited on its own, is laid over the needle. Everywhere
    // else the meter shows the cover as drawn over the bare face. A repaint of the needle's
    // old place covers it, so no such pixel outlives the needle.
    juce::Rectangle<int> coverCrossing (float degrees) const noexcept;
    // Where the last paint drew the needle (diagnostic).
    float getPaintedAngle() const noexcept { return paintedAngle; }
    // What was asked to repaint since the last paint.
    juce::Rectangle<int> getPendingRepaintArea() const noexcept { return pendingArea; }

    void paint (juce::Graphics& g) override;

    // The listed assets composited at this component's size, at device scale s.
    juce::Image renderLayer (float scale, const std::vector<int>& assetIndices) const;

    int getRepaintCount() const noexcept { return repaintCount; }
    int getLayerRenderCount() const noexcept { return layerRenderCount; }

private:
    static constexpr float kRepaintThresholdDegrees = 0.01f;
    static constexpr float kHousingWidth = 170.0f;
    static constexpr float kHousingHeight = 95.0f;
    static constexpr float kNeedleHalfWidth = 0.8f; // the needle and its shadow are 1.6 units thick

    float drawingScale() const noexcept { return (float) getWidth() / kHousingWidth; }
    // The face as drawn at this size; empty while there is nothing to draw it on.
    juce::Rectangle<float> drawnFace() const noexcept;
    float centringShift() const noexcept { return ((float) getHeight() - kHousingHeight * drawingScale()) * 0.5f; }
    juce::Point<float> layerCorrection (float deviceScale) const;
    bool layersCopyPixelForPixel (const juce::Graphics& g, float deviceScale) const;
    void drawLayer (juce::Graphics& g, const juce::Image& layer, float deviceScale, bool pixelForPixel) const;
    void copyLayers (juce::Graphics& g, const juce::Image& outside, const juce::Image& inside, juce::Rectangle<int> area) const;
    void copyBackLayers (juce::Graphics& g, juce::Rectangle<int> crossing) const;
    void findOpaqueBack();
    juce::Image renderCoverLayer (float deviceScale, bool overTheFace) const;
    // The needle and its shadow at theta radians, in face units before the centring shift.
    struct NeedleLines
    {
        juce::Line<float> needle, shadow;
    };
    NeedleLines needleLines (float theta) const noexcept;
    void drawNeedle (juce::Graphics& g, float k, float theta) const;
    void drawCover (juce::Graphics& g, juce::Rectangle<float> face, float k) const;
    void dimFace (juce::Graphics& g, juce::Rectangle<float> face) const;
    void ask (juce::Rectangle<int> area);

    ui::Assets& assets;
    int housing = -1, face = -1, glass = -1;

    ui::NeedleMovement needle { kZeroMarkDegrees, kZeroMarkDegrees, 0.0, 0.0 };
    float drawnAngle = (float) kZeroMarkDegrees;
    float paintedAngle = (float) kZeroMarkDegrees; // where the last paint put the needle
    float followedAngle = (float) kZeroMarkDegrees; // the newest angle the pending repaint covers
    juce::Rectangle<int> pendingArea;
    bool repaintPending = false;

    // Housing and face; the same with the cover over the pivot (its cast shadow, body and
    // highlight) drawn on them; the cover alone with the glass over it; the glass alone.
    // Composited once per size and scale, the needle is drawn between them.
    juce::Image backLayer, coveredLayer, frontLayer, glassLayer;
    // Where housing and face leave nothing of what lies beneath showing (the face and a
    // little around it), the two back layers are kept as RGB twins too: the renderer copies
    // an RGB image, where it blends an ARGB one pixel by pixel to the same result.
    juce::Image backOpaque, coveredOpaque;
    juce::Rectangle<int> opaqueBack;
    int layerWidth = 0, layerHeight = 0;
    float layerScale = 0.0f;

    int repaintCount = 0;
    int layerRenderCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderedVUMeter)
};
