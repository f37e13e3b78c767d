#pragma once

#include <cmath>

#include "processor/PluginProcessor.h"

namespace test
{
// What the audio thread leaves in the three scope rings while two tones play (220 Hz
// left, 331 Hz right; the post-width pair with the right channel inverted), published
// block by block. first is the index of the first sample since playback began.
inline void playIntoRings (DualCompProcessor& p, long first, int count, float level, double rate = 48000.0,
                           int blockSize = 256)
{
    for (int done = 0; done < count; done += blockSize)
    {
        dsp::ScopeRing<1>::Writer scope (p.satScope);
        dsp::ScopeRing<2>::Writer pre (p.preWidthScope), post (p.postWidthScope);
        for (int i = done; i < std::min (count, done + blockSize); ++i)
        {
            const auto t = (double) (first + i) / rate;
            const auto l = level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t);
            const auto r = level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 331.0 * t);
            scope.push (l);
            pre.push (l, r);
            post.push (l, -r);
        }
        scope.publish();
        pre.publish();
        post.publish();
    }
}
} // namespace test
