#pragma once

#include <algorithm>

namespace dsp
{
// How the rack changes its oversampling factor while playing. The two paths cannot run
// side by side (the stages have one state), and the new path starts from empty
// filters, so the output crosses over to the input, delayed by the common latency,
// while the switch happens: the old path fades out, the factor changes, the new path
// fills its filters unheard, and fades in. With a neutral chain nothing is heard at
// all; with a compressing one, the dry signal stands in for a few tens of ms.
class OversamplingHandover
{
public:
    static constexpr double kFadeSeconds = 0.01;

    void prepare (int fadeSamples, int settleSamples) noexcept
    {
        fadeLength = std::max (1, fadeSamples);
        settleLength = std::max (0, settleSamples);
        stage = Stage::steady;
        fadePosition = fadeLength;
        settleLeft = 0;
    }

    // At the start of a block: whether the path running differs from the one asked
    // for. Returns true when the factor must change now, before this block.
    bool startBlock (bool switchWanted) noexcept
    {
        if (! switchWanted)
        {
            if (stage == Stage::fadingOut)
                stage = Stage::fadingIn; // asked back before the switch: fade back in
            return false;
        }

        if (stage == Stage::settling || (stage == Stage::fadingOut && fadePosition == 0))
        {
            // Unheard: change over and let the new path fill up.
            stage = Stage::settling;
            fadePosition = 0;
            settleLeft = settleLength;
            return true;
        }

        stage = Stage::fadingOut;
        return false;
    }

    bool isSteady() const noexcept { return stage == Stage::steady; }

    // The weight of the processed signal for the next sample; the delayed input gets
    // the rest.
    float nextWetWeight() noexcept
    {
        switch (stage)
        {
            case Stage::fadingOut:
                fadePosition = std::max (0, fadePosition - 1);
                break;
            case Stage::settling:
                if (settleLeft > 0)
                    --settleLeft;
                else
                    stage = Stage::fadingIn;
                break;
            case Stage::fadingIn:
                fadePosition = std::min (fadeLength, fadePosition + 1);
                if (fadePosition == fadeLength)
                    stage = Stage::steady;
                break;
            case Stage::steady:
                break;
        }
        return (float) fadePosition / (float) fadeLength;
    }

private:
    enum class Stage
    {
        steady,
        fadingOut,
        settling,
        fadingIn
    };

    Stage stage = Stage::steady;
    int fadeLength = 1;
    int fadePosition = 1; // the wet weight is fadePosition / fadeLength
    int settleLength = 0;
    int settleLeft = 0;
};
} // namespace dsp
