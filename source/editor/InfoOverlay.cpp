/*
 * Paints a full-size page in layers: a dark veil first, then centred title lines at fixed heights,
 * then three text columns, then a footer tied to the bottom edge. The texts sit in a constant
 * table, and every string goes through one helper that sets colour and font before drawing, so the
 * calls don't depend on each other's graphics state. No state is kept between paints, and nothing
 * here reacts to the click the footer mentions.
 */
#include "editor/InfoOverlay.h"

#include "editor/Version.h"

namespace
{
const juce::Colour kGold { 0xffffc800 };
const juce::Colour kGrey { 0xffb4b4b4 };
const juce::Colour kModeGreen { 0xff32ff64 };
const juce::Colour kModeText { 0xffc8c8c8 };
// Both alphas are typed as bytes so that withAlpha takes its 0 to 255 overload and not the float
// one, which expects 0 to 1. 0xeb is 235, about 92% opaque; 0x4c is 76, about 30%.
constexpr juce::uint8 kVeil = 0xeb;
constexpr juce::uint8 kFooterAlpha = 0x4c;

constexpr int kColumnsTop = 184;
constexpr int kColumnsMargin = 60;
constexpr int kColumnInset = 8;
constexpr int kModeTitleHeight = 20;
constexpr int kMaxDescriptionHeight = 200;
// Counts the wrapped lines of a whole column, including the blank line and the "Best for" text.
constexpr int kMaxDescriptionLines = 20;

struct ModeText
{
    const char* title;
    const char* description;
    const char* bestFor;
};

// The column code below is written for exactly three entries: the division by 3, the loop bound
// and the last-column test must all change with this table.
const ModeText kModes[] {
    { "A: \"Glue\" - Magnetic Tape Physics",
      "Wraps distortion in a pre/de-emphasis EQ sandwich with a 50Hz head bump. High frequencies hit the saturation "
      "ceiling early and get smoothly shaved off, acting as a natural musical de-esser while adding massive low-end "
      "weight.",
      "Best for: Master bus, drum groups, acoustic guitars, harsh/thin vocals." },
    { "B: \"Smear\" - Analog Hysteresis",
      "Creates a microscopic high-speed feedback loop. A fraction of distorted audio is darkened with a low-pass filter "
      "and fed back into the waveshaper input, smearing upper harmonic phase to remove brittle digital edge.",
      "Best for: Bass guitars, 808s, synth pads, anything too sterile." },
    { "C: \"Push\" - Dynamic Tube Warmth",
      "Uses an envelope follower to track volume in real-time. Loud transients dynamically force asymmetrical "
      "distortion (even harmonics), then relax back as sound decays. Adds incredible punch and life without fuzzing.",
      "Best for: Snare drums, slap bass, percussion, transient-heavy loops." },
};

// The text wraps onto at most the given number of lines; JUCE squeezes or shortens what still
// doesn't fit.
void line (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour,
           const juce::Font& font, juce::Justification justification = juce::Justification::centred, int lines = 1)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawFittedText (text, area, justification, lines);
}

juce::Font plain (float height) { return juce::Font (height, juce::Font::plain); }
juce::Font bold (float height) { return juce::Font (height, juce::Font::bold); }
} // namespace

namespace ui
{
juce::String versionLine()
{
    // The version is wrapped in a juce::String because two plain character pointers can't be
    // added.
    return "v" + juce::String (halcyra::kVersion) + "  (" + halcyra::kBuildTag + ")";
}

void paintInfoOverlay (juce::Graphics& g, int w, int h)
{
    g.fillAll (juce::Colours::black.withAlpha (kVeil));

    line (g, "Halcyra", { 0, 15, w, 60 }, kGold, bold (32.0f));
    line (g, versionLine(), { 0, 60, w, 20 }, kGrey, plain (14.0f));
    line (g, "A multi-stage compression plugin with saturation, stereo width, and character modes.",
          { 80, 102, w - 160, 22 }, juce::Colours::whitesmoke, plain (13.0f));
    line (g, "The \"Zap!\" Modes", { 0, 156, w, 24 }, kGold, bold (16.0f));

    const auto column = (w - 2 * kColumnsMargin) / 3;
    // The height is cut down on a short page so the text stays above the bottom edge: h = 380
    // leaves 380 - 184 - 20 = 176, while from h = 404 the cap of 200 applies.
    const auto descriptionHeight = juce::jmin (kMaxDescriptionHeight, h - kColumnsTop - kModeTitleHeight);
    for (int i = 0; i < 3; ++i)
    {
        const auto x = kColumnsMargin + i * column;
        // The last column takes the remainder of the integer division, so the three fill the space
        // between the margins exactly. At w = 1000 there are 880 points: two columns of 293 and a
        // last one of 294.
        const auto width = i < 2 ? column : (w - 2 * kColumnsMargin) - 2 * column;
        const auto inner = juce::Rectangle<int> (x, kColumnsTop, width, h - kColumnsTop).reduced (kColumnInset, 0);
        const auto& mode = kModes[i];
        line (g, mode.title, inner.withHeight (kModeTitleHeight), kModeGreen, bold (13.0f),
              juce::Justification::centredLeft);
        line (g, juce::String (mode.description) + "\n\n" + mode.bestFor,
              { inner.getX(), inner.getY() + kModeTitleHeight, inner.getWidth(), descriptionHeight }, kModeText,
              plain (11.0f), juce::Justification::topLeft, kMaxDescriptionLines);
    }

    line (g, "Click anywhere to close", { 0, h - 30, w, 30 }, juce::Colours::white.withAlpha (kFooterAlpha),
          plain (10.0f));
}
} // namespace ui
