#include <gtest/gtest.h>

#include "editor/DualCompEditor.h"
#include "processor/PluginProcessor.h"
#include "support/RingSignal.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr double kFps = 60.0;

struct Rig
{
    Rig() { p.prepareToPlay (kRate, 256); }
    ~Rig() { p.releaseResources(); }

    // Display frames as the window delivers them, the 30 Hz timer in between; with a level,
    // each frame's worth of a tone goes through the rings first.
    void frames (int count, float level = 0.0f)
    {
        const auto samples = (int) (kRate / kFps);
        for (int i = 0; i < count; ++i, ++frame)
        {
            if (level > 0.0f)
                test::playIntoRings (p, (long) frame * samples, samples, level, kRate);
            if (frame % 2 == 0)
                editor.timerCallback();
            editor.displayFrame (t);
            t += 1.0 / kFps;
        }
    }

    DualCompProcessor p;
    DualCompEditor editor { p };
    int frame = 0;
    double t = 100.0;
};
} // namespace

// With nothing playing the frames go idle; a needle target that moves or audio in the
// rings takes them up again, and the displays follow as before.
TEST (DisplayRest, FramesRestWhileNothingMovesAndResumeWhenAReadingDoes)
{
    Rig rig;
    auto& meter = rig.editor.getFetPanel().getMeter();
    rig.frames (240); // four seconds: the needles settle, the screens stay dark
    EXPECT_TRUE (rig.editor.displaysAtRest());

    rig.p.fetGrMeter = -10.0f;
    rig.frames (1);
    EXPECT_FALSE (rig.editor.displaysAtRest());
    const auto start = meter.getNeedleAngle();
    rig.frames (30);
    EXPECT_GT (std::abs (meter.getNeedleAngle() - start), 1.0) << "the needle moves after the rest";
    rig.frames (600);
    EXPECT_NEAR (meter.getNeedleAngle(), meter.getTargetAngle(), 1.0e-3);
    EXPECT_TRUE (rig.editor.displaysAtRest());

    const auto scopeRepaints = rig.editor.getDisplayRepaints().scope;
    rig.frames (30, 0.7f);
    EXPECT_FALSE (rig.editor.displaysAtRest());
    EXPECT_GE (rig.editor.getDisplayRepaints().scope - scopeRepaints, 10) << "the scope draws the tone";

    rig.frames (600); // silence: the glow fades out and the frames rest again
    EXPECT_TRUE (rig.editor.displaysAtRest());
}
