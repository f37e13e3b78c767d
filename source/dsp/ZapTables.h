#pragma once

#include <algorithm>

// The ZAP! character stage's fixed numbers.
namespace zap
{
enum Character
{
    kGlue = 0,
    kSmear = 1,
    kPush = 2
};
inline constexpr int kNumCharacters = 3;

// Make-up gain in dB at amounts 0, 0.25, 0.5, 0.75 and 1, one row per character.
inline constexpr float kMakeupDb[kNumCharacters][5] {
    { 0.0f, -0.1f, 0.0f, 0.3f, 0.8f },
    { 0.0f, -0.1f, 0.2f, 0.65f, 1.4f },
    { 0.0f, 0.3f, 0.85f, 1.6f, 2.5f },
};

// A character at or below this amount is not run at all.
inline constexpr float kSilentAmount = 0.001f;

// How much harder each character drives its curve at full amount.
inline constexpr float kDrivePerAmount = 1.5f;

// Each character's make-up shrinks by this share of the other two amounts.
inline constexpr float kMakeupSharing = 0.175f;

inline constexpr double kBlendSeconds = 0.02;

inline float driveFor (float amount) noexcept { return 1.0f + kDrivePerAmount * amount; }

// Make-up in dB for one character: its row read at the amount (linear between the
// table points), shrunk when the other two characters are up as well.
inline float makeupDb (int character, float amount, float otherAmounts) noexcept
{
    const float* row = kMakeupDb[character];
    const float x = std::clamp (4.0f * amount, 0.0f, 4.0f);
    const int i = std::min ((int) x, 3);
    const float db = row[i] + (x - (float) i) * (row[i + 1] - row[i]);
    return db / (1.0f + kMakeupSharing * otherAmounts);
}
} // namespace zap
