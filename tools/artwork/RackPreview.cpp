/*
 * Paints one still picture of the whole rack from the finished assets, at fixed logical
 * coordinates and with sample settings. paintRackPreview lays down the frame and plates, then goes
 * through the modules from left to right, the output section and the bottom strip, while Preview's
 * helpers build each control from images, paths and text. Later painting covers earlier painting,
 * so plates precede controls and glass comes last. Colour and opacity set on the shared Graphics
 * carry over between calls. Knob positions and readouts are separate arguments; neither is
 * computed from the other.
 */
#include "RackPreview.h"

#include <cmath>

#include "lookandfeel/Rack.h"

namespace art
{
namespace
{
    constexpr float kPi = juce::MathConstants<float>::pi;

    struct Preview
    {
        juce::Graphics& g;
        const ui::Assets& assets;

        void draw (const char* name, float x, float y, float scale = 1.0f) const
        {
            g.setOpacity (1.0f); // images take the alpha of the last colour set
            assets.draw (g, assets.indexOf (name), { x, y }, scale);
        }

        void text (const juce::String& s, juce::Rectangle<float> r, juce::Font font, juce::Colour c,
                   juce::Justification j = juce::Justification::centred) const
        {
            g.setFont (font);
            g.setColour (c);
            g.drawText (s, r, j, false);
        }

        void knob (float x, float y, float w, float h, float pos, const juce::String& value, juce::Colour ticks) const
        {
            const auto sliderH = h - 22.0f;
            const auto s = juce::jmin (w, sliderH);
            // Picks one of two strip sizes instead of scaling freely. An 80 by 94 box leaves 72
            // and gives size 72, k = 1; a 90 by 102 box leaves 80 and gives size 80, k = 1.11,
            // which moves the ticks outwards to match.
            const auto size = s >= 76.0f ? 80.0f : 72.0f, k = size / 72.0f;
            const juce::Point<float> c (x + w / 2.0f, y + sliderH / 2.0f);
            for (int i = 0; i <= 10; ++i)
            {
                // Angles run clockwise from straight up, hence sin for x and -cos for y. The ticks
                // sweep 288 degrees: i = 0 is at 216 (lower left), i = 5 at 360 (top) and i = 10
                // at 504, which equals 144 (lower right).
                const auto a = 1.2f * kPi + (float) i / 10.0f * 1.6f * kPi;
                const auto major = i % 5 == 0;
                const juce::Point<float> d (std::sin (a), -std::cos (a));
                g.setColour (ticks.withAlpha ((juce::uint8) (major ? 0xff : 0xa6)));
                // At k = 1 the ticks end 33 points out, inside the 36 that the knob frame covers,
                // so they are painted before it and show through only where the frame is
                // transparent.
                g.drawLine ({ c + d * ((major ? 27.0f : 28.0f) * k), c + d * ((major ? 33.0f : 32.0f) * k) }, major ? 1.4f : 0.9f);
            }
            const auto index = assets.indexOf (size > 72.0f ? "knob.80.strip" : "knob.72.strip");
            const auto strip = assets.image (index, g.getInternalContext().getPhysicalPixelScaleFactor());
            if (strip.isValid())
            {
                g.setOpacity (1.0f);
                // The strip stacks 128 frames from top to bottom, and frameH is taken from the
                // image because its pixel density can vary. pos must stay within 0 to 1; 0.3 picks
                // frame 38 (127 * 0.3 = 38.1).
                const auto frameH = strip.getHeight() / 128;
                const auto frame = strip.getClippedImage ({ 0, juce::roundToInt (127.0f * pos) * frameH, strip.getWidth(), frameH });
                g.drawImage (frame, juce::Rectangle<float> (size, size).withCentre (c));
            }
            Rack::drawLcd (g, { c.x - 31.0f, y + h - 18.0f, 62.0f, 18.0f }, value, Rack::monoFont (12.0f), juce::Justification::centred, true);
        }

        void meter (float x, float y, float w, float h, const char* face, float degrees) const
        {
            // The meter is laid out as 170 by 95, and k follows the width alone. For 134 by 74, k
            // is 0.788 and the height 74.9, so centring moves top up by about 0.44.
            const auto k = w / 170.0f;
            const auto top = y + (h - 95.0f * k) / 2.0f;
            draw ("vu.housing", x, top, k);
            draw (face, x, top, k);
            const auto& vu = assets.vu();
            const auto p = juce::Point<float> (x, top) + vu.pivot * k;
            // 0 degrees points straight up and positive values lean right, so -11 leans left.
            const auto a = degrees * kPi / 180.0f;
            const auto tip = p + juce::Point<float> (std::sin (a), -std::cos (a)) * vu.radius * k;
            g.saveState();
            // Keeps needle, shadow and cover on the face. The clip is lifted before the glass,
            // which goes over the whole meter.
            g.reduceClipRegion ((vu.face * k).translated (x, top).toNearestInt());
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x2e));
            g.drawLine ({ p + juce::Point<float> (1.5f * k, 0.0f), tip + juce::Point<float> (1.5f * k, k) }, 1.6f * k);
            g.setColour (juce::Colour (0xff1e140c));
            g.drawLine ({ p, tip }, 1.6f * k);
            const auto face2 = (vu.face * k).translated (x, top);
            // The cover hides the lowest part of the needle, across the bottom 13 percent of the
            // face. Its curve peaks halfway to the control point, 2.5 * k above yTop, which is
            // where its gradient starts.
            const auto yTop = face2.getBottom() - 0.13f * face2.getHeight();
            juce::Path cover;
            cover.startNewSubPath (face2.getX(), face2.getBottom());
            cover.lineTo (face2.getX(), yTop);
            cover.quadraticTo (face2.getCentreX(), yTop - 5.0f * k, face2.getRight(), yTop);
            cover.lineTo (face2.getRight(), face2.getBottom());
            cover.closeSubPath();
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff343434), yTop - 2.5f * k, juce::Colour (0xff0e0e0e), face2.getBottom()));
            g.fillPath (cover);
            g.restoreState();
            draw ("vu.glass", x, top, k);
        }

        void scope (float x, float y, bool imager) const
        {
            draw ("scope.bezel", x, y);
            juce::Path trace;
            // One point per unit, 155 in all, spans x + 8 to x + 162 and shows almost three cycles
            // (154 * 0.12 = 18.5 radians).
            for (int i = 0; i <= 154; ++i)
            {
                const auto px = x + 5.0f + 3.0f + (float) i, py = y + 47.5f - 30.0f * std::sin ((float) i * 0.12f) * (imager ? 0.0f : 1.0f);
                i == 0 ? trace.startNewSubPath (px, py) : trace.lineTo (px, py);
            }
            if (imager)
            {
                trace.clear();
                trace.startNewSubPath (x + 85.0f, y + 79.0f);
                trace.lineTo (x + 85.0f - 14.0f, y + 79.0f - 48.0f);
            }
            // A wide translucent stroke under a thin one gives the glow; the glass must follow to
            // lie over both.
            g.setColour (Rack::phosphorGlow.withAlpha (0.35f));
            g.strokePath (trace, juce::PathStrokeType (3.0f));
            g.setColour (Rack::phosphor);
            g.strokePath (trace, juce::PathStrokeType (1.0f));
            draw (imager ? "scope.glass.imager" : "scope.glass.wave", x, y);
        }

        void led (float x, float y, float w, const char* colour, bool lit, const juce::String& caption, juce::Colour legend) const
        {
            // Builds names such as led.amber.on. The temporary string lives until draw returns, so
            // the raw pointer stays valid for the call.
            draw ((juce::String ("led.") + colour + (lit ? ".on" : ".off")).toRawUTF8(), x + 7.0f, y + 6.0f);
            if (caption.isNotEmpty())
                text (caption.toUpperCase(), { x + 29.0f, y, w - 35.0f, 26.0f }, Rack::uiFont (10.0f, 1.0f, 0.18f), legend.withAlpha (0.85f),
                      juce::Justification::centredLeft);
        }

        void selector (float x, float y, float w, float h, const juce::String& label, bool on) const
        {
            // Buttons 62 wide use the wide art, those of 36 and 31 the narrow. A single scale
            // factor fits the art's width to w, so h doesn't affect the image and only places the
            // label.
            const auto wide = w >= 50.0f;
            const juce::String base = wide ? "button.selector.wide." : "button.selector.";
            const auto index = assets.indexOf (base + (on ? "on" : "off"));
            const auto* info = assets.info (index);
            assets.draw (g, index, { x, y }, info != nullptr ? w / (float) info->w : 1.0f);
            const juce::Rectangle<float> r (x, y, w, h);
            if (on)
            {
                text (label, r.translated (0.0f, 1.0f), Rack::uiFont (10.0f, 1.0f, 0.0f), juce::Colour (0x80FFDCB4));
                text (label, r, Rack::uiFont (10.0f, 1.0f, 0.0f), juce::Colour (0xFFFFF4E6));
            }
            else
                text (label, r, Rack::uiFont (10.0f, 1.0f, 0.0f), juce::Colour (0xFFA09B91));
        }

        // Puts the plate at the common top of 68, so it must be called before the module's
        // controls, which the plate would cover. The slot gets two digits, 1 becoming 01; the lamp
        // is lit and has no caption.
        void module (float x, const char* prefix, const juce::String& title, int slot, juce::Colour legend) const
        {
            draw ((juce::String (prefix) + ".faceplate").toRawUTF8(), x, 68.0f);
            text (juce::String::formatted ("%02d", slot), { x + 12.0f, 80.0f, 20.0f, 16.0f }, Rack::monoFont (11.0f), legend.withAlpha (0.6f),
                  juce::Justification::centredLeft);
            text (title, { x + 32.0f, 80.0f, 126.0f, 16.0f }, Rack::uiFont (12.5f, 1.2f, 0.16f), legend, juce::Justification::centredLeft);
            led (x + 156.0f, 75.0f, 28.0f, "amber", true, {}, legend);
        }

        void caption (float x, float y, float w, const juce::String& s, juce::Colour legend) const
        {
            text (s.toUpperCase(), { x, y, w, 12.0f }, Rack::uiFont (10.0f, 1.0f, 0.18f), legend);
        }

        // row counts down from the plate's top at 68. Two cells 87 wide start at 8 and 95, and the
        // 80 by 94 knob sits roughly centred in its cell, with the name 4 points below.
        void knobAt (float mx, int column, float row, float pos, const juce::String& value, const juce::String& name, juce::Colour legend) const
        {
            const auto bx = column == 0 ? 11.0f : 98.0f;
            knob (mx + bx, 68.0f + row, 80.0f, 94.0f, pos, value, legend);
            caption (mx + (column == 0 ? 8.0f : 95.0f), 68.0f + row + 98.0f, 87.0f, name, legend);
        }

        void stereoBlock (float x, float y, juce::Colour legend) const
        {
            const char* labels[] = { "L/R", "M/S", "MID", "SIDE" };
            // Fills two rows of two, spaced 40 by 28: i = 3 lands at x + 45, y + 46. Only the
            // first button is lit.
            for (int i = 0; i < 4; ++i)
                selector (x + 5.0f + (float) (i % 2) * 40.0f, y + 18.0f + (float) (i / 2) * 28.0f, 36.0f, 24.0f, labels[i], i == 0);
            text ("STEREO", { x, y + 78.0f, 87.0f, 12.0f }, Rack::uiFont (10.0f, 1.0f, 0.18f), legend);
        }
    };
} // namespace

void paintRackPreview (juce::Graphics& g, const ui::Assets& assets)
{
    const Preview p { g, assets };
    const auto amber = Rack::silkscreen, dark = juce::Colour (0xFF1A1A1A);

    p.draw ("frame.cheeks", 0.0f, 0.0f);
    p.draw ("output.faceplate", 1058.0f, 68.0f);
    p.draw ("zap.strip", 68.0f, 697.0f);
    p.text ("VELDARION", { 74.0f, 16.0f, 290.0f, 11.0f }, Rack::uiFont (9.5f, 1.0f, 0.55f), amber, juce::Justification::centredLeft);
    p.text ("HALCYRA", { 74.0f, 27.0f, 290.0f, 30.0f }, Rack::uiFont (29.0f, 1.18f, 0.03f), juce::Colour (0xffece9e1), juce::Justification::centredLeft);
    p.text ("OUTPUT", { 1070.0f, 80.0f, 130.0f, 16.0f }, Rack::uiFont (12.5f, 1.2f, 0.16f), amber, juce::Justification::centredLeft);
    Rack::drawLcd (g, { 388.0f, 23.0f, 250.0f, 28.0f }, "V1.0.1", Rack::monoFont (12.5f).withExtraKerningFactor (0.08f), juce::Justification::centredLeft, true);

    // Preset strip, oversampling switch, information key.
    p.draw ("button.key.off", 662.0f, 24.0f);
    p.draw ("button.key.off", 948.0f, 24.0f);
    Rack::drawLcd (g, { 692.0f, 23.0f, 252.0f, 28.0f }, "PRESET  DRUM BUS GLUE *", Rack::monoFont (12.5f).withExtraKerningFactor (0.06f), juce::Justification::centredLeft, true);
    p.text ("OVERSAMPLING", { 998.0f, 13.0f, 88.0f, 46.0f }, Rack::uiFont (10.0f, 1.0f, 0.18f), amber.withAlpha (0.9f), juce::Justification::centredRight);
    p.draw ("toggle.bat.up", 1094.0f, 13.0f);
    p.text ("2X", { 1132.0f, 15.0f, 24.0f, 14.0f }, Rack::uiFont (10.0f, 1.0f, 0.18f), amber.withAlpha (0.9f), juce::Justification::centredLeft);
    p.text ("4X", { 1132.0f, 43.0f, 24.0f, 14.0f }, Rack::uiFont (10.0f, 1.0f, 0.18f), amber.withAlpha (0.35f), juce::Justification::centredLeft);
    p.draw ("button.key.off", 1180.0f, 24.0f);

    // Saturation.
    auto x = 68.0f;
    // x is the module's left edge and grows by 198 from one module to the next: 68, 266, 464, 662
    // and 860, which leads on to the output plate at 1058.
    p.module (x, "sat", "SATURATION", 1, amber);
    p.scope (x + 10.0f, 112.0f, false);
    p.knobAt (x, 0, 156.0f, 0.5f, "0.0 dB", "Input", amber);
    p.knobAt (x, 1, 156.0f, 0.3f, "3.2", "Drive", amber);
    p.selector (x + 31.0f, 68.0f + 278.0f, 62.0f, 26.0f, "EVEN", true);
    p.selector (x + 97.0f, 68.0f + 278.0f, 62.0f, 26.0f, "ODD", false);
    p.caption (x, 68.0f + 310.0f, 190.0f, "Harmonics", amber);

    // FET.
    x = 266.0f;
    p.module (x, "fet", "FET COMP", 2, amber);
    p.meter (x + 10.0f, 112.0f, 170.0f, 95.0f, "vu.face.gr", -11.0f);
    p.knobAt (x, 0, 156.0f, 0.62f, "6.0 dB", "Input", amber);
    p.knobAt (x, 1, 156.0f, 0.45f, "-1.5 dB", "Output", amber);
    p.knobAt (x, 0, 274.0f, 0.2f, "3.0", "Attack", amber);
    p.knobAt (x, 1, 274.0f, 0.8f, "6.1", "Release", amber);
    p.knobAt (x, 0, 392.0f, 0.0f, "20 Hz", "SC HPF", amber);
    p.stereoBlock (x + 95.0f, 68.0f + 392.0f, amber);
    const char* ratios[] = { "4:1", "8:1", "12:1", "20:1", "ALL" };
    for (int i = 0; i < 5; ++i)
        p.selector (x + 9.0f + 35.0f * (float) i, 68.0f + 514.0f, 31.0f, 24.0f, ratios[i], i == 1);
    p.caption (x, 68.0f + 544.0f, 190.0f, "Ratio", amber);
    p.led (x + 4.0f, 68.0f + 567.0f, 104.0f, "amber", false, "SC Listen", amber);
    p.led (x + 102.0f, 68.0f + 567.0f, 86.0f, "amber", true, "Ext Key", amber);

    // Opto.
    x = 464.0f;
    p.module (x, "opto", "OPTO COMP", 3, dark);
    p.meter (x + 10.0f, 112.0f, 170.0f, 95.0f, "vu.face.gr", 7.0f);
    p.knobAt (x, 0, 156.0f, 0.5f, "0.0 dB", "Gain", dark);
    p.knobAt (x, 1, 156.0f, 0.4f, "40.0", "Peak Reduction", dark);
    p.knobAt (x, 0, 274.0f, 0.1f, "45 Hz", "SC HPF", dark);
    p.stereoBlock (x + 95.0f, 68.0f + 274.0f, dark);
    p.led (x + 4.0f, 68.0f + 567.0f, 104.0f, "amber", false, "SC Listen", dark);
    p.led (x + 102.0f, 68.0f + 567.0f, 86.0f, "red", true, "Ext Key", dark);

    // Two width modules.
    for (int i = 0; i < 2; ++i)
    {
        // Both modules share one layout; i changes the left edge, the slot number and the Width
        // knob's position (0.5, then 0.7).
        x = 662.0f + 198.0f * (float) i;
        p.module (x, "width", "WIDTH", 4 + i, amber);
        p.scope (x + 10.0f, 112.0f, true);
        p.knobAt (x, 0, 156.0f, 0.5f + 0.2f * (float) i, "0 %", "Width", amber);
        p.knobAt (x, 1, 156.0f, 0.0f, "20 Hz", "Mono Below", amber);
        p.led (x + 4.0f, 68.0f + 567.0f, 132.0f, "amber", false, "SC Listen", amber);
    }

    // Output section.
    p.knob (1090.0f, 108.0f, 90.0f, 102.0f, 1.0f, "100 %", amber);
    p.caption (1058.0f, 214.0f, 154.0f, "MIX", amber);
    p.knob (1090.0f, 236.0f, 90.0f, 102.0f, 0.5f, "0.0 dB", amber);
    p.caption (1058.0f, 342.0f, 154.0f, "OUTPUT", amber);
    p.knob (1090.0f, 364.0f, 90.0f, 102.0f, 0.9f, "-0.3 dB", amber);
    p.caption (1058.0f, 470.0f, 154.0f, "CEILING", amber);
    p.meter (1068.0f, 494.0f, 134.0f, 74.0f, "vu.face.limiter", 15.0f);
    p.draw ("button.lit.off", 1068.0f, 588.0f);
    p.text ("VOL MATCH", { 1068.0f, 588.0f, 134.0f, 30.0f }, Rack::uiFont (10.5f, 1.0f, 0.14f), juce::Colour (0xFF6A675F));
    p.draw ("button.lit.on", 1068.0f, 626.0f);
    p.text ("LIMITER", { 1068.0f, 626.0f, 134.0f, 30.0f }, Rack::uiFont (10.5f, 1.0f, 0.14f), juce::Colour (0xFF3A1A00));

    // ZAP! strip: switch, badge and three faders.
    p.draw ("toggle.bat.up", 74.0f, 697.0f);
    p.draw ("led.green.on", 116.0f, 713.0f);
    p.draw ("zap.badge.on", 68.0f, 697.0f);
    p.text ("MODE", { 230.0f, 697.0f, 44.0f, 46.0f }, Rack::uiFont (11.0f, 1.0f, 0.18f), amber.withAlpha (0.9f), juce::Justification::centredLeft);
    const char* faders[] = { "GLUE", "SMEAR", "PUSH" };
    for (int i = 0; i < 3; ++i)
    {
        // Each fader takes 310 points, with its label at lx and 146 of travel from sx. The track
        // runs 19 past the travel on both sides; the first has sx = 364, left = 345 and right =
        // 529.
        const auto lx = 302.0f + 310.0f * (float) i, sx = lx + 62.0f;
        p.text (faders[i], { lx, 697.0f, 62.0f, 46.0f }, Rack::uiFont (11.5f, 1.0f, 0.18f), amber, juce::Justification::centredLeft);
        const auto left = sx - 19.0f, right = sx + 146.0f + 19.0f;
        const auto track = assets.indexOf ("fader.track"); // three slices, as the fader draws it
        g.saveState();
        g.reduceClipRegion (juce::Rectangle<float> (left, 714.0f, right - left, 12.0f).toNearestInt());
        const auto image = assets.image (track, g.getInternalContext().getPhysicalPixelScaleFactor());
        if (image.isValid())
        {
            g.setOpacity (1.0f);
            // Scales the end width to the image: 8 parts of 132, so an image 264 pixels wide gives
            // caps of 16. The caps keep their shape and only the middle is stretched, here to 184
            // - 16 = 168 points.
            const auto cap = image.getWidth() * 8 / 132;
            g.drawImage (image.getClippedImage ({ 0, 0, cap, image.getHeight() }), { left, 714.0f, 8.0f, 12.0f });
            g.drawImage (image.getClippedImage ({ cap, 0, image.getWidth() - 2 * cap, image.getHeight() }), { left + 8.0f, 714.0f, right - left - 16.0f, 12.0f });
            g.drawImage (image.getClippedImage ({ image.getWidth() - cap, 0, cap, image.getHeight() }), { right - 8.0f, 714.0f, 8.0f, 12.0f });
        }
        g.restoreState();
        // The readout below uses the same steps: 30, 55 and 80 percent. For the third fader, sx =
        // 984 and pos = 984 + 146 * 0.8 = 1100.8.
        const auto pos = sx + 146.0f * (0.3f + 0.25f * (float) i);
        g.setColour (Rack::silkscreen.withAlpha ((juce::uint8) 0x38));
        // A faint bar 4 high holds a bright one 2 high, both centred on 720. They end at pos, so
        // the cap has to be drawn after them to sit over that end.
        g.fillRoundedRectangle (left + 6.0f, 718.0f, pos - left - 6.0f, 4.0f, 1.5f);
        g.setColour (Rack::silkscreen);
        g.fillRect (left + 6.0f, 719.0f, pos - left - 6.0f, 2.0f);
        p.draw ("fader.cap", pos - 15.0f, 702.0f);
        Rack::drawLcd (g, { sx + 160.0f, 710.0f, 60.0f, 20.0f }, juce::String (30 + 25 * i) + " %", Rack::monoFont (12.0f), juce::Justification::centred, true);
    }
}
} // namespace art
