#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "displays/ImagerModel.h"
#include "dsp/ScopeRing.h"

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr int kW = ui::PhosphorScreen::kWidth;
constexpr int kH = ui::PhosphorScreen::kHeight;
constexpr float kCentreX = 160.0f; // (85, 79) of the housing is (80, 74) of the glass
constexpr float kCentreY = 148.0f;

using Stereo = std::function<std::pair<float, float> (long)>;

// A width stage's pair of rings as the stage writes them, and an imager reading them.
struct ImagerRig
{
    ImagerRig() { frame (-1); }

    void play (int n, const Stereo& f, int block = 64)
    {
        write (n, f, block);
        frame (n);
    }

    void write (int n, const Stereo& f, int block = 64)
    {
        while (n > 0)
        {
            dsp::ScopeRing<2>::Writer writer (ring);
            const int todo = std::min (n, block);
            for (int i = 0; i < todo; ++i)
            {
                const auto s = f (written++);
                writer.push (s.first, s.second);
            }
            writer.publish();
            n -= todo;
        }
    }

    void frame (int expected)
    {
        model.pushSamples (ring.writeIndex.load(), (unsigned) ring.blockCounter.load(), ring, expected);
    }

    static double total (const ui::PhosphorField& field)
    {
        double sum = 0.0;
        for (int r = 0; r < field.getHeight(); ++r)
            for (int c = 0; c < field.getWidth(); ++c)
                sum += field.at (c, r);
        return sum;
    }

    dsp::ScopeRing<2> ring;
    ui::ImagerModel model;
    long written = 0;
};

Stereo pair (double gainLeft, double gainRight)
{
    return [=] (long n) {
        const auto s = std::sin (0.2 + kTwoPi * 1000.0 * (double) n / 48000.0);
        return std::make_pair ((float) (gainLeft * s), (float) (gainRight * s));
    };
}

// How the light of a field lies about the goniometer's centre, in field cells: the largest
// distance of any lit cell from the line through the centre along (dx, dy) (dy upwards),
// the extent along it on either side, and the lowest point.
struct Spread
{
    float offLine = 0.0f, forward = 0.0f, backward = 0.0f, lowest = -1.0e9f;
};

Spread spreadAlong (const ui::PhosphorField& field, float dx, float dy)
{
    const auto norm = std::sqrt (dx * dx + dy * dy);
    dx /= norm;
    dy /= norm;
    Spread s;
    for (int r = 0; r < kH; ++r)
        for (int c = 0; c < kW; ++c)
            if (field.at (c, r) > 0.0f)
            {
                const auto x = (float) c + 0.5f - kCentreX;
                const auto y = kCentreY - ((float) r + 0.5f);
                const auto along = x * dx + y * dy;
                s.offLine = std::max (s.offLine, std::abs (-x * dy + y * dx));
                s.forward = std::max (s.forward, along);
                s.backward = std::max (s.backward, -along);
                s.lowest = std::max (s.lowest, -y);
            }
    return s;
}
} // namespace

TEST (ImagerModel, StereoSignalsDrawTheirLinesAndMoveTheCorrelation)
{
    struct Case
    {
        const char* name;
        double left, right;
        float dx, dy;        // the line the trace lies on
        bool bothSides;      // drawn on both sides of the centre
        double correlation;
        bool red, amber;     // which fields get light
    };
    const Case cases[] {
        { "mono", 0.6, 0.6, 0.0f, 1.0f, false, 1.0, true, true }, // its troughs have a negative mid
        { "anti-phase", 0.6, -0.6, 1.0f, 0.0f, true, -1.0, false, true }, // its mid is exactly 0: amber
        { "left only", 0.8, 0.0, -1.0f, 1.0f, false, 0.0, true, true },
        { "right only", 0.0, 0.8, 1.0f, 1.0f, false, 0.0, true, true },
    };

    for (const auto& c : cases)
    {
        ImagerRig rig;
        for (int i = 0; i < 20; ++i)
        {
            rig.play (256, pair (c.left, c.right));
            rig.model.step (1.0 / 60.0);
        }
        const auto& screen = rig.model.getScreen();
        EXPECT_EQ (ImagerRig::total (screen.secondary) > 0.0, c.red) << c.name;
        EXPECT_EQ (ImagerRig::total (screen.primary) > 0.0, c.amber) << c.name;

        for (const auto* field : { &screen.primary, &screen.secondary })
        {
            if (ImagerRig::total (*field) == 0.0)
                continue;
            const auto s = spreadAlong (*field, c.dx, c.dy);
            EXPECT_LT (s.offLine, 1.5f) << c.name;
            EXPECT_LT (s.lowest, 1.5f) << c.name; // nothing below the centre line
            EXPECT_GT (s.forward, 40.0f) << c.name;
            if (c.bothSides)
            {
                EXPECT_GT (s.backward, 40.0f) << c.name;
            }
            else
            {
                EXPECT_LT (s.backward, 1.5f) << c.name;
            }
        }

        EXPECT_NEAR (rig.model.getCorrelationTarget(), c.correlation, 1e-6) << c.name;
        EXPECT_NEAR (rig.model.getCorrelation(), c.correlation, 0.01) << c.name;
        EXPECT_NEAR (rig.model.getActivity(), std::exp2 (-1.0 / 60.0 / 0.15), 1e-6) << c.name; // refreshed by every loud block
    }
}

TEST (ImagerModel, ASlightlyNegativeMidGlowsRedAndTheTraceStaysInsideTheHalfCircle)
{
    ImagerRig rig;
    rig.play (256, [] (long n) {
        // Loud, nearly anti-phase, with a little more on the right: the mid keeps the
        // opposite sign to the left channel, and the points reach past the rim.
        const auto s = (float) std::sin (kTwoPi * 1000.0 * (double) n / 48000.0);
        return std::make_pair (3.0f * s, -3.2f * s);
    });
    const auto& screen = rig.model.getScreen();
    EXPECT_GT (ImagerRig::total (screen.secondary), 1.0);
    EXPECT_GT (ImagerRig::total (screen.primary), 1.0);

    for (const auto* field : { &screen.primary, &screen.secondary })
        for (int r = 0; r < kH; ++r)
            for (int c = 0; c < kW; ++c)
                if (field->at (c, r) > 0.0f)
                {
                    const auto x = (float) c + 0.5f - kCentreX, y = kCentreY - ((float) r + 0.5f);
                    ASSERT_LT (std::sqrt (x * x + y * y), 124.0f + 1.5f) << c << "," << r;
                    ASSERT_GT (y, -1.5f);
                }
    EXPECT_LT (rig.model.getCorrelationTarget(), -0.99);
}

TEST (ImagerModel, SilenceAndNonFiniteSamples)
{
    ImagerRig rig;
    rig.play (256, pair (0.6, 0.6));
    const auto lit = ImagerRig::total (rig.model.getScreen().primary);

    // A silent block plots nothing and leaves the correlation alone.
    rig.play (256, pair (0.9e-4, -0.9e-4));
    EXPECT_EQ (ImagerRig::total (rig.model.getScreen().primary), lit);
    EXPECT_EQ (rig.model.getCorrelationTarget(), 1.0);

    // A non-finite pair lands at the centre; a block that holds one has no correlation.
    ui::ImagerModel model;
    const float inf = std::numeric_limits<float>::infinity();
    const float left[] { inf, 0.5f }, right[] { 0.2f, 0.5f };
    model.pushSamples (left, right, 2, 1.0f);
    const auto& primary = model.getScreen().primary;
    EXPECT_NEAR (primary.at (159, 147) + primary.at (160, 147) + primary.at (159, 148) + primary.at (160, 148),
                 0.032f, 1e-6f);
    EXPECT_EQ (model.getCorrelationTarget(), 0.0);
    EXPECT_EQ (model.getActivity(), 1.0f);
}

TEST (ImagerModel, WhenAudioStopsTheIndicatorFadesOutThenTheNeedleReturnsToZero)
{
    ImagerRig rig;
    for (int i = 0; i < 30; ++i)
    {
        rig.play (256, pair (0.6, 0.6));
        rig.model.step (1.0 / 60.0);
    }
    ASSERT_NEAR (rig.model.getCorrelation(), 1.0, 0.01);

    // Half-life of 150 ms, down to 1/255: about 1.2 s.
    rig.play (256, pair (0.6, 0.6));
    int frames = 0;
    EXPECT_TRUE (rig.model.step (0.15));
    EXPECT_NEAR (rig.model.getActivity(), 0.5f, 1e-5f);
    while (rig.model.getActivity() > 0.0f && frames < 1000)
    {
        EXPECT_EQ (rig.model.getCorrelationTarget(), 1.0);
        rig.model.step (1.0 / 60.0); // the trace is long gone by the end: only the indicator asks
        ++frames;
    }
    EXPECT_NEAR (0.15 + frames / 60.0, 0.15 * std::log2 (255.0), 1.5 / 60.0);
    EXPECT_EQ (rig.model.getCorrelationTarget(), 0.0);
    EXPECT_GT (rig.model.getCorrelation(), 0.9); // it was still at the right end

    for (int i = 0; i < 60; ++i)
        rig.model.step (1.0 / 60.0);
    EXPECT_NEAR (rig.model.getCorrelation(), 0.0, 0.01);
    EXPECT_FALSE (rig.model.step (1.0 / 60.0)); // the trace faded long ago
}

TEST (ImagerModel, OverrunsReadTheWholeRingWithUpToFourTimesTheEnergy)
{
    double unitEnergy = 0.0;
    for (const auto& c : std::vector<std::pair<int, float>> { { 512, 1.0f }, { 1280, 2.5f }, { 2048, 4.0f }, { -1, 1.0f } })
    {
        ImagerRig rig;
        rig.write (2048, pair (0.7, 0.3));
        rig.frame (c.first);
        const auto energy = ImagerRig::total (rig.model.getScreen().primary) + ImagerRig::total (rig.model.getScreen().secondary);
        if (unitEnergy == 0.0)
            unitEnergy = energy;
        EXPECT_NEAR (energy, unitEnergy * c.second, 1e-3 * unitEnergy) << c.first;
    }
    EXPECT_NEAR (unitEnergy, 512 * 0.032, 0.05); // every sample of the ring, once
}
