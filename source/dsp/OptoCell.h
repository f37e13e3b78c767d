#pragma once

#include <algorithm>
#include <cmath>

#include "dsp/BranchFreeSelect.h"
#include "dsp/Decibels.h"
#include "dsp/NothingAlongside.h"
#include "dsp/VectorMath.h"

namespace dsp
{
// One optical gain cell: a fast level follower, a fixed 3:1 hard knee, and two smoothed
// gain paths whose blend is steered by a memory of sustained reduction. Short peaks
// release on the 60 ms path; after seconds of heavy work half the reduction lets go
// over about 1.25 s, the way a tired photocell does.
struct OptoCell
{
    static constexpr float kLevelFloor = 1e-6f;
    static constexpr float kSlope = 2.0f / 3.0f;         // 3:1
    static constexpr float kSlowReleaseBase = 0.25f;     // s, plus the memory
    static constexpr float kReleaseTolerance = 0.002f;   // s
    static constexpr float kMemoryOnsetDb = -1.0f;
    static constexpr float kMemoryFullDb = -6.0f;

    float rate = 44100.0f;
    float aAttackLevel = 0.0f;
    float aReleaseLevel = 0.0f;
    float aAttack = 0.0f;
    float aReleaseFast = 0.0f;
    float aReleaseSlow = 0.0f;
    float kCharge = 0.0f;
    float kDischarge = 0.0f;
    float cachedRelease = -1.0f;

    float level = 0.0f;
    float fast = 0.0f;
    float slow = 0.0f;
    float memory = 0.0f;
    float gainReductionDb = 0.0f;

    OptoCell() noexcept { setRate (44100.0); }

    // New constants for a processing rate, and a cell at rest. The slow release is
    // refreshed too (on the next sample), so it never runs at the old rate's speed.
    void setRate (double processingRate) noexcept
    {
        rate = (float) processingRate;
        aAttackLevel = (float) onePoleCoeff (0.001, processingRate);
        aReleaseLevel = (float) onePoleCoeff (0.020, processingRate);
        aAttack = (float) onePoleCoeff (0.010, processingRate);
        aReleaseFast = (float) onePoleCoeff (0.060, processingRate);
        kCharge = (float) (1.0 - std::exp (-1.0 / processingRate));
        kDischarge = (float) (1.0 - std::exp (-1.0 / (5.0 * processingRate)));
        cachedRelease = -1.0f;
        clearState();
    }

    void clearState() noexcept { level = fast = slow = memory = gainReductionDb = 0.0f; }

    // A non-finite state is worth nothing; start again from rest.
    void clearIfNotFinite() noexcept
    {
        if (! (std::isfinite (level) && std::isfinite (fast) && std::isfinite (slow) && std::isfinite (memory)
               && std::isfinite (gainReductionDb)))
            clearState();
    }

    // One sample of input magnitude v; returns the cell's linear gain including make-up.
    float process (float v, float thresholdDb, float makeupDb) noexcept
    {
        followLevel (v);
        return dbToGain (follow (gainToDb (std::max (level, kLevelFloor)), thresholdDb) + makeupDb);
    }

    // The same cell over a block: magnitudes v in, linear gains including make-up out.
    // The two level conversions run over the whole block as vectors, within 1e-6
    // relative of the C library's; everything in between is process() step for step.
    // `scratch` holds n values; returns the deepest reduction of the block (0 or below).
    // Each step of the level follower calls alongside() once, for independent work that may
    // share the loop's wait.
    template <typename Alongside = NothingAlongside>
    float processBlock (const float* v, const float* makeupDb, float thresholdDb, float* gains, float* scratch,
                        int n, Alongside&& alongside = {}) noexcept
    {
        followLevels (v, scratch, n, alongside);
        vectorGainToDb (scratch, scratch, (size_t) n, kLevelFloor);

        // A cell at rest that nothing pushes over the threshold stays at rest: every step
        // below would compute exactly 0 and leave the paths and the memory at 0.
        if (isAtRest() && ! anyAbove (scratch, thresholdDb, n))
        {
            if (n > 0)
                stayAtRest();
            for (int i = 0; i < n; ++i)
                gains[i] = 0.0f + makeupDb[i];
            vectorDbToGain (gains, gains, (size_t) n);
            return 0.0f;
        }

        // A local copy runs the recursion: the stores of the gains cannot touch it, so its
        // state stays in registers instead of going through memory every sample.
        OptoCell cell = *this;
        float deepest = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            gains[i] = cell.follow (scratch[i], thresholdDb) + makeupDb[i];
            deepest = std::min (deepest, cell.gainReductionDb);
        }
        *this = cell;
        vectorDbToGain (gains, gains, (size_t) n);
        return deepest;
    }

private:
    bool isAtRest() const noexcept { return fast == 0.0f && slow == 0.0f && memory == 0.0f && gainReductionDb == 0.0f; }

    static bool anyAbove (const float* levelDb, float thresholdDb, int n) noexcept
    {
        bool above = false;
        for (int i = 0; i < n; ++i)
            above |= levelDb[i] > thresholdDb;
        return above;
    }

    // What follow() does to a resting cell with nothing to reduce: the slow release
    // settles on its base time, everything else lands on exactly 0.
    void stayAtRest() noexcept
    {
        refreshSlowRelease();
        fast = slow = memory = gainReductionDb = 0.0f;
    }

    void refreshSlowRelease() noexcept
    {
        const float releaseTime = kSlowReleaseBase + memory;
        if (std::abs (releaseTime - cachedRelease) > kReleaseTolerance)
        {
            cachedRelease = releaseTime;
            aReleaseSlow = std::exp (-1.0f / (releaseTime * rate));
        }
    }

    // followLevel() over a block, each level written out. The level and its coefficients
    // live in locals, which the stores of the levels cannot touch, so the loop carries
    // nothing but its recursion.
    template <typename Alongside>
    void followLevels (const float* v, float* levels, int n, Alongside& alongside) noexcept
    {
        const float rise = aAttackLevel;
        const float fall = aReleaseLevel;
        float l = level;
        for (int i = 0; i < n; ++i)
        {
            alongside();
            const float x = v[i];
            l = x > l ? rise * l + (1.0f - rise) * x : fall * l + (1.0f - fall) * x;
            levels[i] = l;
        }
        level = l;
    }

    void followLevel (float v) noexcept
    {
        if (v > level)
            level = aAttackLevel * level + (1.0f - aAttackLevel) * v;
        else
            level = aReleaseLevel * level + (1.0f - aReleaseLevel) * v;
    }

    // One step of a release path toward target: the attack coefficient where the path lies
    // above it, else the release's, as c · path + (1 − c) · target. Both steps are taken and
    // the comparison picks one, beside the multiplications instead of in front of them.
    float smoothed (float path, float target, float release) const noexcept
    {
        const float viaAttack = aAttack * path + (1.0f - aAttack) * target;
        const float viaRelease = release * path + (1.0f - release) * target;
        return selectWhereLess (target, path, viaAttack, viaRelease);
    }

    // The gain computer and both release paths for one level in dB; returns the reduction.
    float follow (float levelDb, float thresholdDb) noexcept
    {
        const float target = levelDb > thresholdDb ? (thresholdDb - levelDb) * kSlope : 0.0f;

        refreshSlowRelease();

        fast = smoothed (fast, target, aReleaseFast);
        slow = smoothed (slow, target, aReleaseSlow);

        gainReductionDb = (1.0f - memory / 2.0f) * fast + (memory / 2.0f) * slow;

        if (gainReductionDb < kMemoryOnsetDb)
        {
            // At or past full reduction the share is exactly 1 (the quotient would be 1 or
            // more); the division, the slowest step of the recursion, is left out there.
            const float u = gainReductionDb <= kMemoryFullDb ? 1.0f : std::min (gainReductionDb / kMemoryFullDb, 1.0f);
            if (u > memory)
                memory = memory + (u - memory) * kCharge;
        }
        else
        {
            // The step underflows long before the memory reaches 0 (near 3e-33 with
            // denormals flushed, 3e-40 without); where it no longer moves the memory the
            // discharge is over. A memory that small changes no sum it enters, and a cell
            // left holding it could never rest again.
            const float discharged = memory - kDischarge * memory;
            memory = discharged == memory ? 0.0f : discharged;
        }
        return gainReductionDb;
    }
};
} // namespace dsp
