#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "processor/PluginProcessor.h"

// Small kit for tests that listen to the real processor: set parameters in their own
// units, push signals through it block by block, and measure what comes out.
namespace test
{
constexpr double kPi = 3.14159265358979323846;

using Signal = std::vector<float>;

struct Stereo
{
    Signal left, right;
    size_t size() const { return left.size(); }
};

Signal sine (double frequency, double rate, int numSamples, double amplitude = 1.0, double phase = 0.0);
Signal constant (float value, int numSamples);
Stereo stereo (const Signal& left, const Signal& right);
Stereo dual (const Signal& both);

// Sets a parameter by ID in its own units (dB, Hz, %, 0/1, a choice index), as a host would.
void setParam (DualCompProcessor& p, const char* id, float value);
float getParam (DualCompProcessor& p, const char* id);

// Processes the whole input in blocks of blockSize, optionally with a sidechain key
// (the key bus must have been enabled before prepareToPlay). onBlock runs before each
// block with the sample index it starts at.
Stereo process (DualCompProcessor& p, const Stereo& input, int blockSize = 512, const Stereo* key = nullptr,
                const std::function<void (int)>& onBlock = {});

// A prepared processor with the default layout (stereo in and out, key disabled).
void prepare (DualCompProcessor& p, double rate, int blockSize, bool withStereoKey = false, bool mono = false);

double rms (const Signal& s, size_t from = 0, size_t to = (size_t) -1);
double peak (const Signal& s, size_t from = 0, size_t to = (size_t) -1);
double toDb (double gain);

// Magnitude of one frequency in a signal, by correlation (amplitude of a sine).
double toneAmplitude (const Signal& s, double frequency, double rate, size_t from = 0, size_t to = (size_t) -1);
} // namespace test
