/*
 * Makes surface textures and light effects for painted artwork. The texture functions compute
 * pixels at device size: smoothNoise supplies slow variation, boxPass stretches noise into
 * streaks, and shade turns a colour and a brightness into a stored pixel. The drawing functions
 * work in logical points and build depth by layering, so the order of their strokes matters.
 * softShadow joins the two sides by painting a mask at device density and passing it through blur.
 * Generators are seeded, so equal arguments give equal textures, and reordering the random calls
 * changes them.
 */
#include "Materials.h"

#include <cmath>
#include <vector>

namespace art
{
namespace
{
    constexpr float kPi = juce::MathConstants<float>::pi;

    // The base's alpha is dropped and the pixel is opaque, so it needs no premultiplying. Clamping
    // stops bright values from wrapping in 8 bits: 200 at brightness 1.3 gives 260, stored as 255.
    juce::PixelARGB shade (juce::Colour base, float brightness)
    {
        const auto scale = [brightness] (juce::uint8 c) {
            return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c * brightness));
        };
        juce::PixelARGB p;
        p.setARGB (255, scale (base.getRed()), scale (base.getGreen()), scale (base.getBlue()));
        return p;
    }

    // Smooth 1-D value noise: random knots every `period` samples, cosine-interpolated.
    std::vector<float> smoothNoise (int length, int period, juce::Random& random)
    {
        // Sample i reads knots k and k + 1, so the last sample needs index (length - 1) / period +
        // 1; one more is spare. Length 100 and period 30 give 6 knots, and sample 99 at t = 3.3
        // reads knots 3 and 4.
        std::vector<float> knots ((size_t) (length / period + 3));
        for (auto& k : knots)
            k = random.nextFloat() * 2.0f - 1.0f;

        std::vector<float> out ((size_t) length);
        for (int i = 0; i < length; ++i)
        {
            const auto t = (float) i / (float) period;
            const auto k = (int) t;
            const auto f = 0.5f - 0.5f * std::cos ((t - (float) k) * kPi);
            out[(size_t) i] = knots[(size_t) k] + (knots[(size_t) k + 1] - knots[(size_t) k]) * f;
        }
        return out;
    }

    // Replaces each value by the mean of 2 * radius + 1 neighbours, repeating the end values
    // beyond the edges so that borders don't fade. The line must not be empty. A running sum keeps
    // the cost per value independent of radius: with radius 1, {0, 3, 6} starts at 0 + 0 + 3 = 3
    // and becomes {1, 3, 5}.
    void boxPass (std::vector<float>& line, int radius)
    {
        const auto n = (int) line.size();
        std::vector<float> out ((size_t) n);
        float sum = 0.0f;
        for (int i = -radius; i <= radius; ++i)
            sum += line[(size_t) juce::jlimit (0, n - 1, i)];
        const auto norm = 1.0f / (float) (2 * radius + 1);
        for (int i = 0; i < n; ++i)
        {
            out[(size_t) i] = sum * norm;
            // Both the entering and the leaving value must be unblurred ones, which is why results
            // go to out until the swap.
            sum += line[(size_t) juce::jlimit (0, n - 1, i + radius + 1)] - line[(size_t) juce::jlimit (0, n - 1, i - radius)];
        }
        line.swap (out);
    }
} // namespace

juce::Image brushedMetal (int pw, int ph, juce::Colour base, float streak, int seed)
{
    juce::Image image (juce::Image::ARGB, pw, ph, false);
    juce::Random random (seed);
    const auto sheen = smoothNoise (pw, juce::jmax (8, pw / 3), random);

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    std::vector<float> row ((size_t) pw);
    for (int y = 0; y < ph; ++y)
    {
        // Each brushed line: a slow wander of its own plus long streaks.
        const auto lineOffset = (random.nextFloat() - 0.5f) * streak;
        for (auto& v : row)
            v = random.nextFloat() - 0.5f;
        boxPass (row, 24);
        boxPass (row, 24);
        for (int x = 0; x < pw; ++x)
        {
            // Averaging leaves row close to zero, so the factor 6 lifts the streaks back to a
            // visible level. sheen adds at most 3.5 percent either way, whatever streak is.
            const auto b = 1.0f + lineOffset + row[(size_t) x] * streak * 6.0f + sheen[(size_t) x] * 0.035f;
            *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y)) = shade (base, b);
        }
    }
    return image;
}

juce::Image paintedMetal (int pw, int ph, juce::Colour base, int seed)
{
    juce::Image image (juce::Image::ARGB, pw, ph, false);
    juce::Random random (seed);
    const auto across = smoothNoise (pw, 90, random);
    const auto down = smoothNoise (ph, 140, random);
    const auto fineAcross = smoothNoise (pw, 17, random);
    const auto fineDown = smoothNoise (ph, 13, random);

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
        {
            // Multiplying noise along x by noise along y gives two-dimensional patches from just
            // four lines of noise. Each product stays within -1 to 1, so brightness moves at most
            // 0.035 + 0.014 = 0.049 from 1.
            const auto mottle = across[(size_t) x] * down[(size_t) y] * 0.035f + fineAcross[(size_t) x] * fineDown[(size_t) y] * 0.014f;
            *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y)) = shade (base, 1.0f + mottle);
        }
    return image;
}

juce::Image walnut (int pw, int ph, int seed)
{
    juce::Image image (juce::Image::ARGB, pw, ph, false);
    juce::Random random (seed);
    const auto warpA = smoothNoise (ph, 260, random);
    const auto warpB = smoothNoise (ph, 61, random);
    const auto figure = smoothNoise (pw + 64, 7, random);
    const auto rings = smoothNoise (pw + 64, 31, random);

    const juce::Colour dark (0xff2a170c), mid (0xff5a3519), light (0xff7d4c26);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < ph; ++y)
    {
        // One shift for the whole row makes the grain lines wander together, by at most 9 + 1.5 =
        // 10.5 pixels to either side.
        const auto shift = warpA[(size_t) y] * 9.0f + warpB[(size_t) y] * 1.5f;
        for (int x = 0; x < pw; ++x)
        {
            // The 32 keeps u positive when the shift is negative: at x = 0 it is at least 21.5.
            // The upper limit, pw + 62, is still a valid index into the pw + 64 samples.
            const auto u = juce::jlimit (0.0f, (float) pw + 62.0f, (float) x + shift + 32.0f);
            const auto i = (size_t) u;
            const auto ring = 0.5f + 0.5f * std::sin ((u * 0.23f) + rings[i] * 3.0f);
            const auto grain = figure[i] * 0.5f + 0.5f;
            // Ring 1 with grain 0.5 gives t = 0.7, which lies 0.4 of the way from mid to light.
            // The extremes are 0.075 and 0.875, so neither end colour is reached in full.
            const auto t = juce::jlimit (0.0f, 1.0f, 0.25f + ring * 0.45f + (grain - 0.5f) * 0.35f);
            const auto c = t < 0.5f ? dark.interpolatedWith (mid, t * 2.0f) : mid.interpolatedWith (light, (t - 0.5f) * 2.0f);
            *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y)) = shade (c, 1.0f);
        }
    }
    return image;
}

juce::Image spunAluminium (int diameter, juce::Colour tint)
{
    juce::Image image (juce::Image::ARGB, diameter, diameter, true);
    juce::Random random (7);
    const auto radius = (float) diameter * 0.5f;
    const auto ringNoise = smoothNoise (diameter + 4, 2, random);
    const auto lightAngle = -0.25f * kPi; // upper left

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < diameter; ++y)
        for (int x = 0; x < diameter; ++x)
        {
            const auto dx = (float) x + 0.5f - radius, dy = (float) y + 0.5f - radius;
            const auto r = std::sqrt (dx * dx + dy * dy);
            // A one-pixel ramp smooths the rim: a pixel centre exactly at radius gets 0.5, one
            // half a pixel further in gets 1, and one half a pixel further out gets 0.
            const auto coverage = juce::jlimit (0.0f, 1.0f, radius - r + 0.5f);
            if (coverage <= 0.0f)
                continue;

            // Spun metal throws two highlight lobes along the light's direction.
            const auto phi = std::atan2 (dy, dx);
            // Doubling the angle gives equal peaks on opposite sides; the cube below narrows them
            // and keeps the sign, so the metal darkens in between.
            const auto lobes = std::cos (2.0f * (phi - lightAngle));
            // Noise looked up by distance alone makes the concentric rings. r is below radius +
            // 0.5 here, well inside the diameter + 4 samples.
            const auto b = 0.74f + 0.16f * lobes * lobes * lobes + 0.05f * ringNoise[(size_t) r] - 0.06f * (dy / radius);
            const auto c = tint.withMultipliedBrightness (juce::jlimit (0.2f, 1.15f, b));
            auto p = shade (c, 1.0f);
            // JUCE keeps ARGB pixels premultiplied, so alpha must be set before the colours are
            // multiplied by it.
            p.setAlpha ((juce::uint8) juce::roundToInt (coverage * 255.0f));
            p.premultiply();
            *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y)) = p;
        }
    return image;
}

// Works in place and needs an ARGB image, as the pixels are cast to PixelARGB. Repeated box
// averages come close to a Gaussian; a radius of 4 gives a standard deviation of about 4.5 pixels.
void blur (juce::Image& image, int radius)
{
    if (radius <= 0)
        return;
    const auto w = image.getWidth(), h = image.getHeight();
    // Floats carry the values between passes, so rounding happens once, at the end. The colours
    // stay premultiplied while blurred, so transparent pixels add no colour of their own to soft
    // edges.
    std::vector<std::vector<float>> channels (4, std::vector<float> ((size_t) (w * h)));
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto p = *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                const auto i = (size_t) (y * w + x);
                channels[0][i] = p.getAlpha();
                channels[1][i] = p.getRed();
                channels[2][i] = p.getGreen();
                channels[3][i] = p.getBlue();
            }
    }

    for (auto& channel : channels)
    {
        std::vector<float> line;
        for (int pass = 0; pass < 3; ++pass)
        {
            for (int y = 0; y < h; ++y)
            {
                line.assign (channel.begin() + y * w, channel.begin() + (y + 1) * w);
                boxPass (line, radius);
                std::copy (line.begin(), line.end(), channel.begin() + y * w);
            }
            line.resize ((size_t) h);
            for (int x = 0; x < w; ++x)
            {
                for (int y = 0; y < h; ++y)
                    line[(size_t) y] = channel[(size_t) (y * w + x)];
                boxPass (line, radius);
                for (int y = 0; y < h; ++y)
                    channel[(size_t) (y * w + x)] = line[(size_t) y];
            }
        }
    }

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto i = (size_t) (y * w + x);
            const auto a = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (channels[0][i]));
            // In a premultiplied pixel no colour may exceed alpha; the clamp holds this even if
            // the running sums drift slightly.
            const auto clampTo = [a] (float v) { return (juce::uint8) juce::jlimit (0, (int) a, juce::roundToInt (v)); };
            juce::PixelARGB p;
            p.setARGB (a, clampTo (channels[1][i]), clampTo (channels[2][i]), clampTo (channels[3][i]));
            *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y)) = p;
        }
}

void softShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius, juce::Point<float> offset)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The margin must hold the whole blur, or the shadow would end in a hard edge. Radius 10 at
    // scale 2 gives a box radius of 12 pixels, whose three passes reach 36 pixels or 18 points,
    // inside the 22 allowed.
    const auto bounds = shape.getBounds().expanded (radius * 2.0f + 2.0f).getSmallestIntegerContainer();
    juce::Image mask (juce::Image::ARGB, juce::roundToInt ((float) bounds.getWidth() * scale),
                      juce::roundToInt ((float) bounds.getHeight() * scale), true);
    {
        juce::Graphics m (mask);
        m.addTransform (juce::AffineTransform::translation ((float) -bounds.getX(), (float) -bounds.getY()).scaled (scale));
        m.setColour (colour);
        m.fillPath (shape);
    }
    blur (mask, juce::jmax (1, juce::roundToInt (radius * scale / 1.7f)));
    g.drawImage (mask, bounds.toFloat().translated (offset.x, offset.y));
}

// strength scales everything but the last thin outline, which keeps its darkness. The straight
// lines stop short of both ends by corner, where the plate's edge curves away.
void raisedEdge (juce::Graphics& g, juce::Rectangle<float> r, float corner, float strength)
{
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.22f * strength), r.getY(),
                                                       juce::Colours::white.withAlpha (0.0f), r.getY() + juce::jmin (r.getHeight(), 40.0f)));
    g.drawRoundedRectangle (r.reduced (1.0f), corner, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.28f * strength));
    g.drawLine (r.getX() + corner, r.getY() + 0.75f, r.getRight() - corner, r.getY() + 0.75f, 0.75f);
    g.setColour (juce::Colours::black.withAlpha (0.55f * strength));
    g.drawLine (r.getX() + corner, r.getBottom() - 0.5f, r.getRight() - corner, r.getBottom() - 0.5f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (r.reduced (0.25f), corner, 0.5f);
}

void screw (juce::Graphics& g, juce::Point<float> c, float radius, float angle)
{
    juce::Path head;
    head.addEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (c));
    softShadow (g, head, juce::Colours::black.withAlpha (0.6f), 1.2f, { 0.3f, 0.8f });

    // Countersink ring, then the domed head.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f + 1.2f, radius * 2.0f + 1.2f).withCentre (c));
    juce::ColourGradient dome (juce::Colour (0xffe9e9e6), c.x - radius * 0.45f, c.y - radius * 0.6f,
                               juce::Colour (0xff5b5c5e), c.x + radius * 0.5f, c.y + radius, true);
    dome.addColour (0.55, juce::Colour (0xffa6a7a8));
    g.setGradientFill (dome);
    g.fillPath (head);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (c), 0.4f);

    for (int i = 0; i < 2; ++i)
    {
        // The two slots are a quarter turn apart. Each is a light line shifted down by 0.35 under
        // a dark one, so a pale lip shows below; radius 5 gives slots 7.2 long and 1.5 wide.
        const auto a = angle + (float) i * kPi * 0.5f;
        const juce::Point<float> d (std::cos (a) * radius * 0.72f, std::sin (a) * radius * 0.72f);
        g.setColour (juce::Colours::white.withAlpha (0.45f));
        g.drawLine ({ c - d + juce::Point<float> (0.0f, 0.35f), c + d + juce::Point<float> (0.0f, 0.35f) }, radius * 0.34f);
        g.setColour (juce::Colour (0xff1c1c1d));
        g.drawLine ({ c - d, c + d }, radius * 0.3f);
    }
}

void engravedLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float darkAlpha)
{
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawLine ({ from + juce::Point<float> (0.0f, 0.75f), to + juce::Point<float> (0.0f, 0.75f) }, 0.6f);
    g.setColour (juce::Colours::black.withAlpha (darkAlpha));
    g.drawLine ({ from, to }, 0.75f);
}

void glassSheen (juce::Graphics& g, juce::Rectangle<float> r, float corner, float strength)
{
    juce::Path outline;
    outline.addRoundedRectangle (r, corner);
    // The clip trims the reflections to the rounded glass, which lets their paths run past its
    // sides. It is undone before the closing outline is stroked.
    g.saveState();
    g.reduceClipRegion (outline);

    // Rim: the glass darkens towards its edges, most at the bottom.
    juce::ColourGradient rim (juce::Colours::transparentBlack, r.getCentreX(), r.getCentreY() - r.getHeight() * 0.1f,
                              juce::Colours::black.withAlpha (0.28f * strength), r.getX(), r.getY(), true);
    // Nothing darkens within 70 percent of the distance from the gradient's centre to the top left
    // corner. For a 100 by 100 glass that distance is about 64, so darkening starts 45 away: the
    // middle of the top edge, 40 away, stays clear, and that of the bottom edge, 60 away, does
    // not.
    rim.addColour (0.7, juce::Colours::transparentBlack);
    g.setGradientFill (rim);
    g.fillRect (r);

    // A broad diagonal reflection across the upper left and a thin bright streak.
    juce::Path band;
    band.startNewSubPath (r.getX() - 10.0f, r.getY());
    band.lineTo (r.getX() + r.getWidth() * 0.58f, r.getY());
    band.lineTo (r.getX() + r.getWidth() * 0.32f, r.getBottom());
    band.lineTo (r.getX() - 10.0f, r.getBottom());
    band.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.13f * strength), r.getX(), r.getY(),
                                             juce::Colours::white.withAlpha (0.0f), r.getX() + r.getWidth() * 0.45f,
                                             r.getY() + r.getHeight() * 0.8f, false));
    g.fillPath (band);

    juce::Path streak;
    const auto sx = r.getX() + r.getWidth() * 0.66f;
    streak.startNewSubPath (sx, r.getY());
    streak.lineTo (sx + 7.0f, r.getY());
    streak.lineTo (sx - r.getHeight() * 0.45f + 7.0f, r.getBottom());
    streak.lineTo (sx - r.getHeight() * 0.45f, r.getBottom());
    streak.closeSubPath();
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.07f * strength), r.getY(),
                                                       juce::Colours::white.withAlpha (0.0f), r.getBottom()));
    g.fillPath (streak);

    // Top edge catches the light.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.16f * strength), r.getY(),
                                                       juce::Colours::white.withAlpha (0.0f), r.getY() + 6.0f));
    g.fillRect (r.withHeight (6.0f));
    g.restoreState();

    g.setColour (juce::Colours::white.withAlpha (0.10f * strength));
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 0.8f);
}
} // namespace art
