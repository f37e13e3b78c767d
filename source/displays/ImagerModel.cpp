/*
 * Turns stereo samples into light on two phosphor fields and a target for the correlation needle.
 * The ring overload copies the new samples into scratch arrays and hands them to the pointer
 * overload, which plots the audible pairs, then sets the target and full activity. step() then
 * fades light and activity, moves the needle and reports whether anything still shows.
 */
#include "displays/ImagerModel.h"

#include <algorithm>
#include <cmath>

namespace ui
{
namespace
{
constexpr float kRootHalf = 0.70710677f;
// The half circle: radius 62 housing units about (85, 79), i.e. (80, 74) on the glass.
constexpr float kRadius = 62.0f;
constexpr float kCentreX = 80.0f;
constexpr float kCentreY = 74.0f;
constexpr float kGlassW = 160.0f;
constexpr float kGlassH = 85.0f;
} // namespace

ImagerModel::Point ImagerModel::plotPoint (float left, float right) noexcept
{
    if (! std::isfinite (left) || ! std::isfinite (right))
        return { kCentreX / kGlassW, kCentreY / kGlassH, false };

    // Without this bound a huge finite pair could overflow the squares below and lose its
    // direction.
    const auto l = juce::jlimit (-kClamp, kClamp, left);
    const auto r = juce::jlimit (-kClamp, kClamp, right);
    auto sx = (r - l) * kRootHalf;
    auto my = (l + r) * kRootHalf;
    const bool negativeMid = my < 0.0f;

    // Fold through the centre, so a left-only signal stays on the left whatever its sign.
    if (negativeMid)
    {
        // For the pair (-1, 0), sx is 0.707 and my is -0.707. Both flip, and the point lands at
        // about x 0.226, y 0.355, the same place as (1, 0).
        sx = -sx;
        my = -my;
    }

    const auto length = std::sqrt (sx * sx + my * my);
    // Pairs beyond the half circle are pulled back to its rim along their own direction, so loud
    // audio keeps its angle.
    if (length > 1.0f)
    {
        sx /= length;
        my /= length;
    }
    return { (kRadius * sx + kCentreX) / kGlassW, (kCentreY - kRadius * my) / kGlassH, negativeMid };
}

double ImagerModel::correlationOf (const float* left, const float* right, int count) noexcept
{
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto l = (double) left[i], r = (double) right[i];
        lr += l * r;
        ll += l * l;
        rr += r * r;
    }
    const auto root = std::sqrt (ll * rr);
    if (! std::isfinite (lr) || ! std::isfinite (root) || ! (root > 1.0e-18))
        return 0.0;
    // Rounding can carry the quotient slightly past 1 in magnitude.
    return juce::jlimit (-1.0, 1.0, lr / root);
}

void ImagerModel::pushSamples (int writeIndex, unsigned blockCounter, const dsp::ScopeRing<2>& ring,
                               int expectedSamples) noexcept
{
    const auto span = cursor.next (writeIndex, blockCounter, expectedSamples);
    // The cap keeps the copy inside the scratch arrays, which hold kRingSize samples each.
    const auto count = std::min (span.count, kRingSize);
    if (count <= 0)
        return;

    for (int i = 0; i < count; ++i)
    {
        scratchLeft[(size_t) i] = ring.read (0, span.start + i);
        scratchRight[(size_t) i] = ring.read (1, span.start + i);
    }
    pushSamples (scratchLeft.data(), scratchRight.data(), count, span.density);
}

void ImagerModel::pushSamples (const float* left, const float* right, int count, float density) noexcept
{
    if (left == nullptr || right == nullptr || count <= 0)
        return;

    const auto energy = density * kEnergyPerSample;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        const auto l = left[i], r = right[i];
        // Written as a negation so that a pair of NaNs is skipped along with a silent one.
        if (! (std::abs (l) >= kSilence || std::abs (r) >= kSilence))
            continue;
        any = true;
        const auto p = plotPoint (l, r);
        (p.negativeMid ? screen.secondary : screen.primary).deposit (p.x, p.y, energy);
    }

    if (! any)
        return;

    // A wholly silent block has returned above, so the needle keeps its old target until step()
    // finds the activity gone.
    needle.target = correlationOf (left, right, count);
    activity = 1.0f;
}

bool ImagerModel::step (double dt) noexcept
{
    const bool elapsed = std::isfinite (dt) && dt > 0.0;
    if (elapsed)
    {
        screen.fade ((float) dt);
        activity *= (float) std::exp2 (-dt / kActivityHalfLife);
    }

    // From 1, activity gets here after about eight half-lives, roughly 1.2 s; only then is the
    // needle sent home.
    if (activity < PhosphorField::kVisibleEnergy)
    {
        activity = 0.0f;
        needle.target = 0.0;
    }

    needle.advance (dt); // ignores an elapsed time that is not finite and positive

    // The needle's own motion is left out, because PhosphorImager draws it only while activity is
    // above zero.
    return screen.primary.isVisible() || screen.secondary.isVisible() || activity > 0.0f;
}
} // namespace ui
