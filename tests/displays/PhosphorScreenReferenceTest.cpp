// The screen blurs and tone-maps only the cells that hold energy and clears only the pixels
// it drew; the picture must stay the one the plain whole-field computation gives.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "displays/PhosphorScreen.h"
#include "support/DispatchTargets.h"
#include "support/Pixels.h"
#include "support/PlainPhosphor.h"

namespace
{
using Screen = ui::PhosphorScreen;
constexpr float kPi = 3.14159265f;

// One frame of a scene: what the models deposit before the screen is rendered.
using Frame = std::function<void (Screen&, int frame)>;

struct Scene
{
    const char* name;
    bool dual;
    int frames;
    Frame deposit;
};

void sweep (ui::PhosphorField& field, int frame, float amplitude, float energy)
{
    for (int i = 0; i < 256; ++i)
    {
        const float t = (float) i / 255.0f;
        field.deposit (0.02f + 0.96f * t, 0.5f - amplitude * std::sin (2.0f * kPi * (3.0f * t + 0.07f * (float) frame)), energy);
    }
}
} // namespace

TEST (PhosphorScreenReference, RendersWhatThePlainWholeFieldComputationGives)
{
    const Scene scenes[] {
        { "a sweeping sine", false, 30, [] (Screen& s, int f) { sweep (s.primary, f, 0.35f, 0.14f); } },
        // A small trace that wanders and then stops: its old pixels must be wiped.
        { "a wandering spot going dark", false, 60,
          [] (Screen& s, int f) {
              if (f < 20)
                  s.primary.deposit (0.1f + 0.04f * (float) f, 0.2f + 0.03f * (float) f, 2.0f);
          } },
        { "corners, edges and a hot core", false, 12,
          [] (Screen& s, int f) {
              for (const auto& [x, y] : { std::pair { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 1.0f, 0.0f }, { 0.0f, 0.5f }, { 0.5f, 1.0f } })
                  s.primary.deposit (x, y, 0.5f + 0.1f * (float) f);
              s.primary.deposit (0.5f, 0.5f, 40.0f); // beyond the top of the tone table
          } },
        { "an imager with both colours", true, 40,
          [] (Screen& s, int f) {
              std::minstd_rand random ((unsigned) f + 1u);
              std::normal_distribution<float> spread (0.0f, 0.12f);
              for (int i = 0; i < 400; ++i)
              {
                  const float sx = spread (random), my = std::abs (spread (random) * 3.0f);
                  auto& field = (i % 5 == 0) ? s.secondary : s.primary;
                  field.deposit ((62.0f * sx + 80.0f) / 160.0f, (74.0f - 62.0f * std::min (my, 1.0f)) / 85.0f, 0.032f);
              }
          } },
        // What the blur keeps between renders must not outlive a trace that narrows.
        { "a wide trace narrowing to a spot", true, 8,
          [] (Screen& s, int f) {
              if (f < 3)
              {
                  sweep (s.primary, f, 0.3f, 0.3f);
                  sweep (s.secondary, f, 0.2f, 0.3f);
                  return;
              }
              s.primary.clear();
              s.secondary.clear();
              s.primary.deposit (0.5f, 0.5f, 1.0f);
              s.secondary.deposit (0.52f, 0.45f, 1.0f);
          } },
        // Rows lit over very different columns: a figure narrowing to its apex, two spots
        // far apart with dark rows between them, and a trace that leaves one of them.
        { "rows lit far apart", true, 24,
          [] (Screen& s, int f) {
              for (int i = 0; i < 200; ++i)
              {
                  const float t = (float) i / 199.0f, h = 0.15f + 0.7f * t;
                  s.primary.deposit (0.5f + (t - 0.5f) * h, h, 0.05f);
              }
              s.primary.deposit (0.03f, 0.05f, 3.0f);
              if (f < 12)
                  s.secondary.deposit (0.97f, 0.9f + 0.004f * (float) f, 3.0f);
              s.secondary.deposit (0.1f + 0.03f * (float) f, 0.4f, 0.5f);
          } },
        { "red alone, then amber alone", true, 50,
          [] (Screen& s, int f) {
              if (f < 10)
                  sweep (s.secondary, f, 0.2f, 0.3f);
              else if (f > 25 && f < 35)
                  sweep (s.primary, f, 0.1f, 0.3f);
          } },
    };

    // Every instruction set the kernels were built for gives the same bytes.
    test::forEachDispatchTarget ([&] {
        for (const auto& scene : scenes)
        {
            SCOPED_TRACE (scene.name);
            Screen screen (scene.dual);
            int shown = 0;
            for (int f = 0; f < scene.frames; ++f)
            {
                scene.deposit (screen, f);
                screen.fade (1.0f / 60.0f);
                screen.render();
                const auto plain = test::plainPhosphorImage (test::visibleCells (screen.primary),
                                                             scene.dual ? test::visibleCells (screen.secondary) : std::vector<float> {});
                const auto d = test::compareImages (screen.getImage(), plain);
                ASSERT_EQ (d.pixels, 0) << "frame " << f << ", largest difference " << d.largest;
                shown += screen.hasContent() ? 1 : 0;
            }
            EXPECT_GT (shown, 0);
        }
    });
}

// Fading zeroes cells too faint for any pixel to show, so the lit area can shrink; the
// picture must not change through a long fade.
TEST (PhosphorScreenReference, FadingDropsOnlyEnergyNoPixelShows)
{
    test::forEachDispatchTarget ([] {
        Screen screen (false);
        std::minstd_rand random (7u);
        std::uniform_real_distribution<float> place (0.0f, 1.0f);
        for (int i = 0; i < 3000; ++i) // bilinear shares down to tiny fractions of the energy
            screen.primary.deposit (place (random), place (random), i % 2 == 0 ? 0.05f : 1.0e-5f);
        screen.primary.deposit (0.5f, 0.5f, 5.0e5f); // keeps the field visible through many half-lives

        std::vector<float> plain (screen.primary.data(), screen.primary.data() + Screen::kWidth * Screen::kHeight);
        constexpr float dt = 0.03f;
        const float f = std::exp2 (-dt / ui::PhosphorField::kHalfLifeSeconds);
        int steps = 0, mostDropped = 0;
        while (screen.primary.isVisible())
        {
            screen.fade (dt);
            for (auto& cell : plain)
                cell *= f;
            screen.render();
            const auto d = test::compareImages (screen.getImage(), test::plainPhosphorImage (screen.primary.isVisible() ? plain : std::vector<float> {}, {}));
            ASSERT_EQ (d.pixels, 0) << "after " << steps << " fades, largest difference " << d.largest;
            ++steps;

            int dropped = 0;
            for (size_t k = 0; k < plain.size(); ++k)
                dropped += plain[k] > 0.0f && screen.primary.data()[k] == 0.0f ? 1 : 0;
            if (screen.primary.isVisible())
                mostDropped = std::max (mostDropped, dropped);
        }
        EXPECT_GT (mostDropped, 1000); // the fixture does reach cells that are dropped
    });
}
