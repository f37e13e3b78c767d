/*
 * Gives the processing code direct access to the current parameter values. bind stores one pointer
 * per parameter, and valueOf and isOn read through those pointers. bind has to run before the
 * first read, since the pointers start out null and the readers do not check them.
 */
#pragma once

#include <atomic>

#include <juce_audio_processors/juce_audio_processors.h>

// The atomic plain values the parameter tree keeps for every parameter the audio thread
// reads. They are looked up once at construction; the audio thread reads nothing else.
struct RawParameters
{
    std::atomic<float>* input = nullptr;
    std::atomic<float>* drive = nullptr;
    std::atomic<float>* satType = nullptr;
    std::atomic<float>* fetInput = nullptr;
    std::atomic<float>* fetAttack = nullptr;
    std::atomic<float>* fetRelease = nullptr;
    std::atomic<float>* fetRatio = nullptr;
    std::atomic<float>* fetOutput = nullptr;
    std::atomic<float>* fetBypass = nullptr;
    std::atomic<float>* fetScHpf = nullptr;
    std::atomic<float>* fetScListen = nullptr;
    std::atomic<float>* optoPeak = nullptr;
    std::atomic<float>* optoGain = nullptr;
    std::atomic<float>* scHpf = nullptr;
    std::atomic<float>* optoBypass = nullptr;
    std::atomic<float>* scListen = nullptr;
    // The three amounts are percentages: processCharacter divides them by 100, so 50 becomes an
    // amount of 0.5.
    std::atomic<float>* zapGlue = nullptr;
    std::atomic<float>* zapSmear = nullptr;
    std::atomic<float>* zapPush = nullptr;
    std::atomic<float>* zapOn = nullptr;
    std::atomic<float>* width = nullptr;
    std::atomic<float>* finalWidth = nullptr;
    std::atomic<float>* preWidthHpf = nullptr;
    std::atomic<float>* postWidthHpf = nullptr;
    std::atomic<float>* satBypass = nullptr;
    std::atomic<float>* preWidthBypass = nullptr;
    std::atomic<float>* postWidthBypass = nullptr;
    std::atomic<float>* preWidthScListen = nullptr;
    std::atomic<float>* postWidthScListen = nullptr;
    std::atomic<float>* volMatch = nullptr;
    std::atomic<float>* limitOn = nullptr;
    std::atomic<float>* limitCeil = nullptr;
    std::atomic<float>* osRender = nullptr;
    // Percent wet; a settled 100 lets the output section skip the dry copy.
    std::atomic<float>* mix = nullptr;
    std::atomic<float>* output = nullptr;
    // A number held as a float; runRouting turns it into an order index with routingIndexFromRaw.
    std::atomic<float>* routingState = nullptr;
    std::atomic<float>* fetScExt = nullptr;
    std::atomic<float>* fetStereo = nullptr;
    std::atomic<float>* optoScExt = nullptr;
    std::atomic<float>* optoStereo = nullptr;

    void bind (juce::AudioProcessorValueTreeState& tree);
};

// Relaxed order is enough because each value stands alone: no other data is published through it.
// Two reads in one block may see different values, so a decision that must hold for a block should
// keep its own copy.
inline float valueOf (const std::atomic<float>* raw) noexcept { return raw->load (std::memory_order_relaxed); }

// A switch is on when its raw value is above one half.
inline bool isOn (const std::atomic<float>* raw) noexcept { return valueOf (raw) > 0.5f; }
