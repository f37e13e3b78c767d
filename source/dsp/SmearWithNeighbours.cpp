// Compiled once per instruction set by Highway; the best one the CPU has is picked at run
// time, once per run.
#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further instruction set, so it has to name
// this very file. Everything down to HWY_AFTER_NAMESPACE is therefore compiled several times, each
// time in its own HWY_NAMESPACE.
#define HWY_TARGET_INCLUDE "dsp/SmearWithNeighbours.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "dsp/SmearStep-inl.h"

#include "dsp/SmearWithNeighbours.h"

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace dsp
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// StereoBiquad's step on `lanes` channels side by side.
template <class D>
struct BiquadLanes
{
    using V = hn::Vec<D>;

    // s1 and s2 are the two delay states, one lane per channel. The coefficients are the same in
    // both lanes, so both channels share one design.
    V b0, b1, b2, a1, a2, s1, s2;

    HWY_INLINE BiquadLanes (D d, size_t lanes, const BiquadMemories& m)
        : b0 (hn::Set (d, m.design.b0)),
          b1 (hn::Set (d, m.design.b1)),
          b2 (hn::Set (d, m.design.b2)),
          a1 (hn::Set (d, m.design.a1)),
          a2 (hn::Set (d, m.design.a2))
    {
        // Null state pointers, as in the default BiquadMemories passed when there is no glue,
        // leave the lanes at zero. Lanes beyond those in use start at zero too.
        HWY_ALIGN double lane[hn::MaxLanes (D())] = {};
        if (m.s1 != nullptr)
            std::copy (m.s1, m.s1 + lanes, lane);
        s1 = hn::Load (d, lane);
        if (m.s2 != nullptr)
            std::copy (m.s2, m.s2 + lanes, lane);
        s2 = hn::Load (d, lane);
    }

    // Transposed direct form II with a0 taken as 1. The order matters: s1 takes the old s2, so s2
    // has to be replaced last.
    HWY_INLINE V step (V in)
    {
        const V out = hn::Add (hn::Mul (b0, in), s1);
        s1 = hn::Add (hn::Sub (hn::Mul (b1, in), hn::Mul (a1, out)), s2);
        s2 = hn::Sub (hn::Mul (b2, in), hn::Mul (a2, out));
        return out;
    }

    // Writes through m.s1 and m.s2 without a null check, so it may only run for memories that are
    // really there; runChain calls it only with glue.
    HWY_INLINE void save (D d, size_t lanes, const BiquadMemories& m) const
    {
        HWY_ALIGN double lane[hn::MaxLanes (D())] = {};
        hn::Store (s1, d, lane);
        std::copy (lane, lane + lanes, m.s1);
        hn::Store (s2, d, lane);
        std::copy (lane, lane + lanes, m.s2);
    }
};

// wetMix's formula on one frame.
template <class D, class V>
HWY_INLINE V mixed (D d, V dry, V wetSignal, float wet, float gain)
{
    // gain · (dry + wet · (wetSignal − dry)). With dry 1, wetSignal 0.5, wet 0.4 and gain 2 this
    // gives 2 · (1 − 0.2) = 1.6; wet 0 leaves dry · gain.
    return hn::Mul (hn::Set (d, gain), hn::Add (dry, hn::Mul (hn::Set (d, wet), hn::Sub (wetSignal, dry))));
}

// `lanes` channels side by side, one per lane (lanes is 1 or 2).
template <bool withGlue, bool withEnvelope, class DF>
HWY_INLINE void runChain (DF df, size_t lanes, float* const* samples, size_t n, const GlueTail* glue,
                          const float* drive, float lowpassCoeff, SmearMemory* memories, MixWeights smearMix,
                          const EnvelopeFollower* envelope)
{
    const hn::Rebind<double, DF> dd; // as many doubles as the float lanes
    using DD = decltype (dd);

    SmearLoop<DF> loop (df, lanes, lowpassCoeff, memories);
    // Without glue the filters are built from empty memories and never stepped or saved; the
    // constructor's null checks exist for this case.
    BiquadLanes<DD> deEmphasis (dd, lanes, withGlue ? glue->deEmphasis : BiquadMemories {});
    BiquadLanes<DD> headBump (dd, lanes, withGlue ? glue->headBump : BiquadMemories {});

    HWY_ALIGN float lane[hn::MaxLanes (DF())] = {};
    if constexpr (withEnvelope)
        std::copy (envelope->level, envelope->level + lanes, lane);
    auto level = hn::Load (df, lane);
    const auto attack = hn::Set (df, withEnvelope ? envelope->attackCoeff : 0.0f);
    const auto release = hn::Set (df, withEnvelope ? envelope->releaseCoeff : 0.0f);

    // One spare frame, as a full vector may be wider than the lanes in use.
    HWY_ALIGN float frames[(kSmearFramesPerPass + 1) * hn::MaxLanes (DF())] = {};
    HWY_ALIGN float levelFrames[(kSmearFramesPerPass + 1) * hn::MaxLanes (DF())] = {};
    HWY_ALIGN double curvedFrames[(kSmearFramesPerPass + 1) * hn::MaxLanes (DD())] = {};
    float inner[kSmearFramesPerPass], outer[kSmearFramesPerPass];
    // Frames are spaced by the vector's lane count, not by `lanes`, so that one load fetches
    // exactly one frame. The float and double buffers each use their own spacing.
    const size_t stride = hn::Lanes (df), doubleStride = hn::Lanes (dd);
    for (size_t start = 0; start < n; start += kSmearFramesPerPass)
    {
        // The last pass takes what is left: n = 300 runs as 128, 128 and 44. With n = 0 no pass
        // runs and the states are saved as they were loaded.
        const size_t count = std::min (kSmearFramesPerPass, n - start);
        for (size_t i = 0; i < count; ++i)
        {
            for (size_t c = 0; c < lanes; ++c)
            {
                frames[i * stride + c] = samples[c][start + i];
                if constexpr (withGlue)
                    curvedFrames[i * doubleStride + c] = glue->curved[c][start + i];
            }
            // Drive must not be zero, since the outer scale divides by it. A drive of 2 gives 3
            // going in and 1/3 coming out.
            inner[i] = smearInnerScale (drive[start + i]);
            outer[i] = smearOuterScale (drive[start + i]);
        }

        for (size_t i = 0; i < count; ++i)
        {
            // Per-sample controls are indexed over the whole block by `at`, while the frame
            // buffers and drive scalings are indexed within the pass by i.
            const size_t at = start + i;
            auto x = hn::LoadU (df, frames + i * stride);
            if constexpr (withGlue)
            {
                const auto curved = hn::LoadU (dd, curvedFrames + i * doubleStride);
                // Both filters run in double, de-emphasis first, and the result is rounded to
                // float only after the second one.
                const auto filtered = hn::DemoteTo (df, headBump.step (deEmphasis.step (curved)));
                x = mixed (df, x, filtered, glue->mix.wet[at], glue->mix.gain[at]);
            }
            // The glue mix is both the loop's input and the dry side here. The loop feeds back its
            // own output from before this mix, so wet and gain never enter the feedback.
            x = mixed (df, x, loop.step (df, x, inner[i], outer[i]), smearMix.wet[at], smearMix.gain[at]);
            hn::StoreU (x, df, frames + i * stride);
            if constexpr (withEnvelope)
            {
                const auto magnitude = hn::Abs (x);
                // Attack applies while the magnitude is above the level, release otherwise, chosen
                // per lane. The coefficient is the share of the old distance kept: from level 0.2,
                // magnitude 1 and coefficient 0.9 give (0.2 − 1) · 0.9 + 1 = 0.28.
                const auto coeff = hn::IfThenElse (hn::Gt (magnitude, level), attack, release);
                level = hn::Add (hn::Mul (hn::Sub (level, magnitude), coeff), magnitude);
                hn::StoreU (level, df, levelFrames + i * stride);
            }
        }

        for (size_t i = 0; i < count; ++i)
            for (size_t c = 0; c < lanes; ++c)
            {
                samples[c][start + i] = frames[i * stride + c];
                if constexpr (withEnvelope)
                    envelope->levels[c][start + i] = levelFrames[i * stride + c];
            }
    }

    // The states live in local vectors during the block and reach the caller's memory only here,
    // ready for the next block to continue from.
    loop.save (df, lanes, memories);
    if constexpr (withGlue)
    {
        deEmphasis.save (dd, lanes, glue->deEmphasis);
        headBump.save (dd, lanes, glue->headBump);
    }
    if constexpr (withEnvelope)
    {
        hn::Store (level, df, lane);
        std::copy (lane, lane + lanes, envelope->level);
    }
}

// Turns the two optional pointers into template flags once per call, so the sample loop has no
// branches on them. The last case reads the envelope, so a caller must pass glue, an envelope or
// both.
template <class DF>
HWY_INLINE void runLanes (DF df, size_t lanes, float* const* samples, size_t n, const GlueTail* glue,
                          const float* drive, float lowpassCoeff, SmearMemory* memories, MixWeights smearMix,
                          const EnvelopeFollower* envelope)
{
    if (glue != nullptr && envelope != nullptr)
        runChain<true, true> (df, lanes, samples, n, glue, drive, lowpassCoeff, memories, smearMix, envelope);
    else if (glue != nullptr)
        runChain<true, false> (df, lanes, samples, n, glue, drive, lowpassCoeff, memories, smearMix, envelope);
    else
        runChain<false, true> (df, lanes, samples, n, glue, drive, lowpassCoeff, memories, smearMix, envelope);
}

static void SmearWithNeighbours (float* const* samples, int numChannels, size_t n, const GlueTail* glue,
                                 const float* drive, float lowpassCoeff, SmearMemory* memories, MixWeights smearMix,
                                 const EnvelopeFollower* envelope)
{
    const hn::CappedTag<float, 2> pair;
    // The lane count is checked as well because a target may offer only one float lane; stereo
    // then takes the per-channel path below. Channels past the second are left untouched on either
    // path.
    if (numChannels >= 2 && hn::Lanes (pair) >= 2)
    {
        runLanes (pair, 2, samples, n, glue, drive, lowpassCoeff, memories, smearMix, envelope);
        return;
    }

    // One lane per channel: the same operations, so mono and stereo agree sample for sample.
    const hn::CappedTag<float, 1> single;
    for (int c = 0; c < numChannels && c < 2; ++c)
    {
        // Takes the memories by value, so moving the state pointers to channel c leaves the
        // caller's struct alone while the states themselves are still updated in place.
        auto shifted = [c] (BiquadMemories m)
        {
            m.s1 += c;
            m.s2 += c;
            return m;
        };
        GlueTail glueOfChannel;
        if (glue != nullptr)
            glueOfChannel = { glue->curved + c, shifted (glue->deEmphasis), shifted (glue->headBump), glue->mix };
        EnvelopeFollower envelopeOfChannel;
        if (envelope != nullptr)
            envelopeOfChannel = { envelope->attackCoeff, envelope->releaseCoeff, envelope->level + c,
                                  envelope->levels + c };
        runLanes (single, 1, samples + c, n, glue != nullptr ? &glueOfChannel : nullptr, drive, lowpassCoeff,
                  memories + c, smearMix, envelope != nullptr ? &envelopeOfChannel : nullptr);
    }
}
} // namespace HWY_NAMESPACE
} // namespace dsp
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace dsp
{
// Builds the table of per-target versions, so it belongs in the HWY_ONCE part, which is compiled a
// single time after all targets exist.
HWY_EXPORT (SmearWithNeighbours);

void smearWithNeighboursBlock (float* const* samples, int numChannels, size_t n, const GlueTail* glue,
                               const float* drive, float lowpassCoeff, SmearMemory* memories, MixWeights smearMix,
                               const EnvelopeFollower* envelope) noexcept
{
    HWY_DYNAMIC_DISPATCH (SmearWithNeighbours)
    (samples, numChannels, n, glue, drive, lowpassCoeff, memories, smearMix, envelope);
}
} // namespace dsp
#endif
