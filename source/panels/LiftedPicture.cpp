/*
 * Composes the image that follows the pointer during a module drag. One lift transform is used for
 * the shadow, the module's snapshot and the grab point, so the three stay aligned. Layout is
 * worked out in logical points and converted to pixels by the scale k at the end of the transform
 * chain. The returned offset is in points and already negated for startDragging().
 */
#include "panels/LiftedPicture.h"

#include <cmath>

#include "lookandfeel/Unplugged.h"

namespace ui
{
namespace
{
constexpr float kTiltCos = 0.99978065f; // cos 1.2 degrees
constexpr float kTiltSin = 0.02094242f; // sin 1.2 degrees
constexpr float kLiftScale = 1.03f;
constexpr float kMinScale = 1.0f;
constexpr float kMaxScale = 4.0f;
} // namespace

juce::AffineTransform liftTransform (float width, float height) noexcept
{
    const auto a = kLiftScale * kTiltCos, b = kLiftScale * kTiltSin;
    const auto cx = width * 0.5f, cy = height * 0.5f;
    // (a, b; -b, a) about the centre: the centre maps onto itself.
    return { a, b, cx - (a * cx + b * cy), -b, a, cy - (-b * cx + a * cy) };
}

float liftPixelScale (const juce::Component& module)
{
    auto k = juce::Component::getApproximateScaleFactorForComponent (&module);
    if (auto* peer = module.getPeer())
        k *= (float) peer->getPlatformScaleFactor();
    // jlimit() lets NaN through, so the finite check has to come first.
    return std::isfinite (k) ? juce::jlimit (kMinScale, kMaxScale, k) : kMinScale;
}

LiftedPicture makeLiftedPicture (juce::Component& module, const Assets& assets, int shadowAsset, float k,
                                 juce::Point<int> grabOffset)
{
    k = std::isfinite (k) ? juce::jlimit (kMinScale, kMaxScale, k) : kMinScale;
    const auto w = (float) module.getWidth(), h = (float) module.getHeight();
    const auto lift = liftTransform (w, h);

    auto content = juce::Rectangle<float> (0.0f, 0.0f, w, h);
    const auto* shadow = assets.info (shadowAsset);
    juce::Rectangle<float> shadowArea;
    if (shadow != nullptr)
    {
        shadowArea = { (float) shadow->x, (float) shadow->y, (float) shadow->w, (float) shadow->h };
        // The shadow may reach past the module, so the image must be sized for both.
        content = content.getUnion (shadowArea);
    }

    const auto corners = content.transformedBy (lift); // bounding box of the four transformed corners
    const auto x0 = std::floor (corners.getX()), y0 = std::floor (corners.getY());
    const auto x1 = std::ceil (corners.getRight()), y1 = std::ceil (corners.getBottom());
    // The extra 2 points leave a one-point margin on either side for the softened, tilted edges.
    // An extent of 210 points at k = 2 needs 424 pixels.
    const auto imageW = juce::jmax (1, (int) std::ceil ((x1 - x0 + 2.0f) * k));
    const auto imageH = juce::jmax (1, (int) std::ceil ((y1 - y0 + 2.0f) * k));

    juce::Image picture (juce::Image::ARGB, imageW, imageH, true);
    {
        juce::Graphics g (picture);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Moves the bounding box to (1, 1) in points and then scales to pixels; in the other order
        // the margin would shrink as k grows.
        const auto toDevice = lift.translated (1.0f - x0, 1.0f - y0).scaled (k);

        if (shadow != nullptr)
        {
            const auto art = assets.image (shadowAsset, k);
            // Maps the bitmap's pixels to the shadow's logical area first, so art of another
            // resolution still lands in the same place.
            if (art.isValid())
                g.drawImageTransformed (art, juce::AffineTransform::scale (shadowArea.getWidth() / (float) art.getWidth(),
                                                                           shadowArea.getHeight() / (float) art.getHeight())
                                                 .translated (shadowArea.getX(), shadowArea.getY())
                                                 .followedBy (toDevice));
        }

        juce::Image snapshot;
        {
            // The guard's scope ends right after the snapshot, so it covers nothing but the
            // rendering of the module.
            ScopedUnplugged unplugged (module);
            snapshot = module.createComponentSnapshot (module.getLocalBounds(), true, k);
        }
        if (snapshot.isValid())
            g.drawImageTransformed (snapshot, juce::AffineTransform::scale (w / (float) snapshot.getWidth(),
                                                                            h / (float) snapshot.getHeight())
                                                  .followedBy (toDevice));
    }

    // Grabbing the centre of a 200 x 600 module without a shadow gives an image origin of (-11,
    // -8) and an offset of (-111, -308).
    const auto grab = grabOffset.toFloat().transformedBy (lift);
    const auto fromOrigin = (grab - juce::Point<float> (x0 - 1.0f, y0 - 1.0f)).roundToInt();
    return { juce::ScaledImage (picture, (double) k), -fromOrigin };
}
} // namespace ui
