/*
 * Paints the lamps, keys and backlit buttons, one picture per state. Lit buttons and selectors
 * share one path: bezel() paints the shadow and ring and returns the rectangle left inside, which
 * capFace() then fills according to the ButtonState. The two differ only in corner radii and in
 * the colours used when lit. paintLed() and paintKey() work at fixed coordinates and build their
 * layers themselves, from the shadow or glow at the back to the highlights in front.
 */
#include "Families.h"
#include "Materials.h"

namespace art
{
namespace
{
    // Keeps the hue but cuts saturation to 70% and brightness to 22%, so a dark lamp still hints
    // at its colour.
    juce::Colour offLens (juce::Colour colour) { return colour.withMultipliedSaturation (0.7f).withMultipliedBrightness (0.22f); }

    // The bright centre a lit lamp shows through its lens.
    juce::Colour hotCore (juce::Colour colour) { return colour.interpolatedWith (juce::Colours::white, 0.75f); }

    // lift feeds both the size of the shadow and its drop: 0 gives 1.2 and 0.6, 0.8 gives 2.0 and
    // 1.4. Callers pass 0 for a pressed part, which then seems to lie close to the panel.
    void roundedPlateShadow (juce::Graphics& g, juce::Rectangle<float> r, float corner, float lift)
    {
        juce::Path p;
        p.addRoundedRectangle (r, corner);
        softShadow (g, p, juce::Colours::black.withAlpha (0.75f), 1.2f + lift, { 0.0f, 0.6f + lift });
    }

    // Bezel ring around a backlit cap; shared by lit buttons and selectors.
    juce::Rectangle<float> bezel (juce::Graphics& g, juce::Rectangle<float> box, float corner, bool pressed)
    {
        roundedPlateShadow (g, box, corner, pressed ? 0.0f : 0.8f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff4a4b4f), box.getY(), juce::Colour (0xff131314), box.getBottom()));
        g.fillRoundedRectangle (box, corner);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (box.reduced (0.25f), corner, 0.5f);
        // The cap has to be painted into this rectangle, or it would cover the ring.
        return box.reduced (1.6f);
    }

    // Only the on state uses litTop and litBottom; off and down are both dark, so a button held
    // down looks unlit whatever it was before.
    void capFace (juce::Graphics& g, juce::Rectangle<float> cap, float corner, ButtonState state, juce::Colour litTop, juce::Colour litBottom)
    {
        if (state == ButtonState::on)
        {
            g.setGradientFill (juce::ColourGradient::vertical (litTop, cap.getY(), litBottom, cap.getBottom()));
            g.fillRoundedRectangle (cap, corner);
            // The lamp behind the cap: brighter in the middle.
            juce::ColourGradient bloom (juce::Colours::white.withAlpha (0.35f), cap.getCentreX(), cap.getCentreY(),
                                        juce::Colours::transparentWhite, cap.getCentreX() + cap.getWidth() * 0.5f, cap.getCentreY(), true);
            g.setGradientFill (bloom);
            g.fillRoundedRectangle (cap, corner);
            g.setColour (litBottom.brighter (0.4f).withAlpha (0.6f));
            g.drawRoundedRectangle (cap.reduced (0.5f), corner, 0.8f);
        }
        else
        {
            const auto pressed = state == ButtonState::down;
            // Pressed, the gradient is turned round, darker at the top than at the bottom, which
            // makes the cap look sunk instead of raised.
            g.setGradientFill (juce::ColourGradient::vertical (pressed ? juce::Colour (0xff161514) : juce::Colour (0xff2c2a27), cap.getY(),
                                                               pressed ? juce::Colour (0xff201e1c) : juce::Colour (0xff151413), cap.getBottom()));
            g.fillRoundedRectangle (cap, corner);
            if (pressed)
            {
                g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.6f), cap.getY(),
                                                                   juce::Colours::transparentBlack, cap.getY() + 4.0f));
                g.fillRoundedRectangle (cap, corner);
            }
            else
            {
                g.setColour (juce::Colours::white.withAlpha (0.12f));
                // Starts and ends one corner radius in, so the straight line does not run out over
                // the rounded corners.
                g.drawLine (cap.getX() + corner, cap.getY() + 0.6f, cap.getRight() - corner, cap.getY() + 0.6f, 0.6f);
            }
        }

        // Frosted surface catches a little light at the top.
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (state == ButtonState::down ? 0.03f : 0.10f), cap.getY(),
                                                           juce::Colours::transparentWhite, cap.getCentreY()));
        g.fillRoundedRectangle (cap.reduced (0.8f), corner);
    }
} // namespace

void paintLed (juce::Graphics& g, juce::Colour colour, bool lit)
{
    const juce::Point<float> c (13.0f, 13.0f);
    const auto circle = [c] (float r) { return juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c); };

    if (lit)
    {
        // The bezel later covers the inner 7 points, so the halo that remains visible starts at an
        // alpha of about 0.17 and fades to nothing at 13, the edge of the 26-point square around
        // the lamp.
        juce::ColourGradient glow (colour.withAlpha (0.55f), c.x, c.y, colour.withAlpha (0.0f), c.x + 13.0f, c.y, true);
        glow.addColour (0.45, colour.withAlpha (0.2f));
        g.setGradientFill (glow);
        g.fillEllipse (circle (13.0f));
    }

    // Chrome bezel ring.
    juce::Path ring;
    ring.addEllipse (circle (7.0f));
    // A lit lamp gets no shadow, since it would darken the glow just painted around it.
    if (! lit)
        softShadow (g, ring, juce::Colours::black.withAlpha (0.7f), 1.0f, { 0.0f, 0.6f });
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffd0d0cd), c.y - 7.0f, juce::Colour (0xff3c3d3f), c.y + 7.0f));
    g.fillPath (ring);
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    // Radii step down from 7.0 to 5.6 to 5.0, leaving 1.4 points of chrome and a 0.6 black gap
    // around the lens.
    g.fillEllipse (circle (5.6f));

    // Lens.
    const auto lens = circle (5.0f);
    if (lit)
    {
        juce::ColourGradient body (hotCore (colour), c.x, c.y - 0.5f, colour, c.x + 5.0f, c.y, true);
        body.addColour (0.6, colour.brighter (0.3f));
        g.setGradientFill (body);
    }
    else
    {
        juce::ColourGradient body (offLens (colour).brighter (0.35f), c.x, c.y + 1.5f, offLens (colour).darker (0.5f), c.x + 5.0f, c.y, true);
        g.setGradientFill (body);
    }
    g.fillEllipse (lens);

    // Specular highlight on the dome, the same lit or dark.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (lit ? 0.7f : 0.45f), c.y - 4.6f,
                                                       juce::Colours::transparentWhite, c.y - 0.5f));
    g.fillEllipse (c.x - 3.0f, c.y - 4.6f, 6.0f, 3.8f);
}

void paintKey (juce::Graphics& g, bool down)
{
    const juce::Rectangle<float> key (1.5f, 1.5f, 23.0f, 23.0f);
    roundedPlateShadow (g, key, 4.0f, down ? 0.0f : 1.0f);

    // Collar, then the key top; pressed, the top sits lower and darker.
    g.setColour (juce::Colour (0xff0d0d0e));
    g.fillRoundedRectangle (key, 4.0f);
    // The uneven gap to the collar shows the height. Up, the top leaves 0.9 points above and 1.5
    // below; down, it leaves 2.2 above and 1.0 below and is slightly smaller.
    const auto top = down ? key.reduced (1.6f).translated (0.0f, 0.6f) : key.reduced (1.2f).translated (0.0f, -0.3f);
    g.setGradientFill (juce::ColourGradient::vertical (down ? juce::Colour (0xff58585b) : juce::Colour (0xff7a7a7e), top.getY(),
                                                       down ? juce::Colour (0xff404043) : juce::Colour (0xff4e4e51), top.getBottom()));
    g.fillRoundedRectangle (top, 3.2f);

    // Slightly dished top: darker rim, lighter centre.
    juce::ColourGradient dish (juce::Colours::white.withAlpha (down ? 0.03f : 0.08f), top.getCentreX(), top.getCentreY() - 2.0f,
                               juce::Colours::black.withAlpha (0.18f), top.getRight(), top.getBottom(), true);
    g.setGradientFill (dish);
    g.fillRoundedRectangle (top.reduced (1.0f), 2.6f);
    g.setColour (juce::Colours::white.withAlpha (down ? 0.08f : 0.28f));
    // Light caught by the upper edge, much fainter when pressed; it stops 3 points short of the
    // sides because the corners curve away there.
    g.drawLine (top.getX() + 3.0f, top.getY() + 0.6f, top.getRight() - 3.0f, top.getY() + 0.6f, 0.7f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawRoundedRectangle (top, 3.2f, 0.5f);
}

void paintLitButton (juce::Graphics& g, juce::Rectangle<float> box, ButtonState state)
{
    // One point is kept free around the bezel for its shadow. With the 1.6 ring the cap loses 2.6
    // on each side, so a 40 by 20 box gives a cap of 34.8 by 14.8.
    const auto cap = bezel (g, box.reduced (1.0f), 4.0f, state == ButtonState::down);
    capFace (g, cap, 3.0f, state, juce::Colour (0xffffc067), juce::Colour (0xfff08a1c));
}

void paintSelector (juce::Graphics& g, juce::Rectangle<float> box, ButtonState state)
{
    const auto cap = bezel (g, box.reduced (1.0f), 3.0f, state == ButtonState::down);
    // The cap's corner is smaller than the bezel's 3.0 because it lies inside it, which keeps the
    // ring even around the bends.
    capFace (g, cap, 2.2f, state, juce::Colour (0xffd0701f), juce::Colour (0xff7c3310));
}
} // namespace art
