/*
 * Generates test signals, runs them through a real processor in host-sized blocks and measures the
 * result. A test prepares the processor, sets parameters, passes a stereo signal to process and
 * hands a channel of the output to the measuring functions, usually with a start index that skips
 * the settling time. Setup errors such as an unknown parameter or a refused bus layout throw, so
 * they can't pass for a bad measurement.
 */
#include "support/Render.h"

#include <algorithm>

namespace test
{
Signal sine (double frequency, double rate, int numSamples, double amplitude, double phase)
{
    Signal s ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        s[(size_t) i] = (float) (amplitude * std::sin (2.0 * kPi * frequency * i / rate + phase));
    return s;
}

Signal constant (float value, int numSamples) { return Signal ((size_t) numSamples, value); }

Stereo stereo (const Signal& left, const Signal& right) { return { left, right }; }
Stereo dual (const Signal& both) { return { both, both }; }

void setParam (DualCompProcessor& p, const char* id, float value)
{
    auto* param = p.parameters.getParameter (id);
    // A misspelt ID stops the test with its name instead of dereferencing null.
    if (param == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

float getParam (DualCompProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

void prepare (DualCompProcessor& p, double rate, int blockSize, bool withStereoKey, bool mono)
{
    juce::AudioProcessor::BusesLayout layout;
    const auto main = mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    layout.inputBuses.add (main);
    layout.outputBuses.add (main);
    // The key bus is listed even when disabled, so the layout has two input buses in either case.
    // The layout has to be set before prepareToPlay.
    layout.inputBuses.add (withStereoKey ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled());
    if (! p.setBusesLayout (layout))
        throw std::runtime_error ("layout refused");
    p.prepareToPlay (rate, blockSize);
}

Stereo process (DualCompProcessor& p, const Stereo& input, int blockSize, const Stereo* key,
                const std::function<void (int)>& onBlock)
{
    // The length comes from the left channel; the right channel and the key are read over the same
    // range and must be at least as long.
    const int total = (int) input.size();
    const int mainChannels = p.getMainBusNumInputChannels();
    const int keyChannels = p.getBusCount (true) > 1 && p.getBus (true, 1)->isEnabled()
                                ? p.getBus (true, 1)->getNumberOfChannels()
                                : 0;
    // Main channels come first and key channels follow: stereo with a stereo key needs four, the
    // key starting at channel 2.
    const int bufferChannels = std::max (mainChannels + keyChannels, p.getMainBusNumOutputChannels());

    Stereo out { Signal ((size_t) total), Signal ((size_t) total) };
    juce::AudioBuffer<float> buffer (bufferChannels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        if (onBlock)
            onBlock (start);
        // The last block may be shorter: 1000 samples in blocks of 512 run as 512 and 488. The
        // final argument keeps the memory already allocated.
        buffer.setSize (bufferChannels, n, false, false, true);
        // Without this, an enabled key bus with no key given would hear what the previous block
        // left in its channels.
        buffer.clear();
        buffer.copyFrom (0, 0, input.left.data() + start, n);
        if (mainChannels > 1)
            buffer.copyFrom (1, 0, input.right.data() + start, n);
        if (key != nullptr && keyChannels > 0)
        {
            buffer.copyFrom (mainChannels, 0, key->left.data() + start, n);
            if (keyChannels > 1)
                buffer.copyFrom (mainChannels + 1, 0, key->right.data() + start, n);
        }

        p.processBlock (buffer, midi);

        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, out.left.begin() + start);
        // A mono run copies its one channel to both sides.
        const int rightChannel = mainChannels > 1 ? 1 : 0;
        std::copy (buffer.getReadPointer (rightChannel), buffer.getReadPointer (rightChannel) + n,
                   out.right.begin() + start);
    }
    return out;
}

namespace
{
// The default end, (size_t) -1, is the largest index there is and becomes the signal's length
// here.
size_t clampEnd (const Signal& s, size_t to) { return std::min (to, s.size()); }
} // namespace

double rms (const Signal& s, size_t from, size_t to)
{
    to = clampEnd (s, to);
    // Also keeps the unsigned difference below from wrapping when the range is reversed.
    if (to <= from)
        return 0.0;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) s[i] * s[i];
    return std::sqrt (sum / (double) (to - from));
}

double peak (const Signal& s, size_t from, size_t to)
{
    to = clampEnd (s, to);
    double m = 0.0;
    for (size_t i = from; i < to; ++i)
        m = std::max (m, (double) std::abs (s[i]));
    return m;
}

// The floor turns silence into -240 dB rather than minus infinity.
double toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1e-12)); }

double toneAmplitude (const Signal& s, double frequency, double rate, size_t from, size_t to)
{
    to = clampEnd (s, to);
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        const double w = 2.0 * kPi * frequency * (double) i / rate;
        re += s[i] * std::cos (w);
        im += s[i] * std::sin (w);
    }
    const double count = (double) (to - from);
    // A sine of amplitude A correlates to A * count / 2, hence the factor 2. This is exact over
    // whole cycles; a partial cycle leaves a small error.
    return count > 0 ? 2.0 * std::sqrt (re * re + im * im) / count : 0.0;
}
} // namespace test
