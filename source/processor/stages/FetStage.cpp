#include "processor/stages/FetStage.h"

#include <algorithm>
#include <cmath>

namespace
{
// The two FET detectors as the shared stereo body sees them; keeps the deepest
// reduction of the call for the meter. Their states are copies for the call (the
// stores of the audio cannot touch them), written back at its end.
struct FetDetectors
{
    std::array<float, 2> gainDb;
    float slope;
    float attack;
    float release;
    float meterDb = 0.0f;

    float gainFor (int detector, float magnitude) noexcept
    {
        auto& g = gainDb[(size_t) detector];
        g = fet::detectorStep (g, magnitude, slope, attack, release);
        meterDb = std::min (meterDb, g);
        return dsp::dbToGain (g);
    }

    // In the Mid and Side modes the unused detector is held open.
    void rest (int detector) noexcept { gainDb[(size_t) detector] = 0.0f; }

    // The same detectors a chunk at a time, for calls whose input and output controls
    // stand still.
    void beginChunk (int) noexcept {}

    template <typename Alongside>
    void gainsFor (int detector, const float* magnitudes, float* gains, int n, Alongside& alongside) noexcept
    {
        const float deepest = fet::detectorBlock (gainDb[(size_t) detector], magnitudes, gains, n, slope, attack,
                                                  release, alongside);
        meterDb = std::min (meterDb, deepest);
    }
};
} // namespace

float FetStage::process (juce::AudioBuffer<float>& buffer, dsp::StageFrame& frame, const Controls& controls,
                         const stages::Key& key) noexcept
{
    const int numSamples = buffer.getNumSamples();
    inputGainDb.setTarget (controls.inputDb);
    outputGainDb.setTarget (controls.outputDb);
    if (frame.enter (controls.bypassed, controls.listen, numSamples) != dsp::StageFrame::Entry::process)
    {
        inputGainDb.skip (numSamples);
        outputGainDb.skip (numSamples);
        return 0.0f;
    }

    const float inputGain = dsp::dbToGain (inputGainDb.getTarget());
    const float outputGain = dsp::dbToGain (outputGainDb.getTarget());

    FetDetectors detectors { fetGainDb, fet::ratioSlope (controls.ratio),
                             (float) dsp::onePoleCoeff (fet::attackSeconds (controls.attack), rate),
                             (float) dsp::onePoleCoeff (fet::releaseSeconds (controls.release), rate) };

    stages::designSidechain (sidechainFilters, controls.sidechainHz, rate);

    const stages::CompressorCall call { stages::stereoModeFor (controls.stereo, buffer.getNumChannels()),
                                        controls.listen,
                                        inputGain,
                                        outputGain * inputGain,
                                        &inputGainDb,
                                        &outputGainDb };
    const auto source = stages::detectorSource (buffer, controls.externalKey, key);

    if (call.gainsGlide())
    {
        stages::runStereoCompressor (buffer, frame, source, sidechainFilters, call, detectors);
    }
    else
    {
        stages::runStereoCompressorInBlocks (buffer, frame, source, sidechainFilters, call, detectors);
        // What the per-sample body does to the unused detector at every sample.
        if (! controls.listen && numSamples > 0)
        {
            if (call.mode == stages::StereoMode::midOnly)
                detectors.rest (1);
            else if (call.mode == stages::StereoMode::sideOnly)
                detectors.rest (0);
        }
    }
    fetGainDb = detectors.gainDb;

    // A burst of invalid input must not leave the compressor stuck.
    for (auto& g : fetGainDb)
        if (! std::isfinite (g))
            g = 0.0f;
    return std::isfinite (detectors.meterDb) ? detectors.meterDb : 0.0f;
}
