/*
 * Paints the flat panels of the rack: the module plates, the output plate, the strip and its
 * badge. The first three share plate(), which lays a generated metal or paint texture, shades it
 * from above and finishes the edge. Engraved lines, amber rules, display shadows and screws then
 * go on top, so call order is layer order. paintModuleFaceplate() looks up a Finish for its
 * module, while the output plate and the strip spell theirs out inline. The badge is built on its
 * own from gradients and blurred text.
 */
#include "Families.h"
#include "Materials.h"

namespace art
{
namespace
{
    // Equal to the 190 by 600 module bays that Frame.cpp paints, so a plate covers its bay
    // exactly; change both together.
    constexpr float kModuleW = 190.0f, kModuleH = 600.0f;
    const juce::Colour kAmberRule (0xffe8a437);

    // Filled by position in brace lists, so the member order matters.
    struct Finish
    {
        juce::Colour base;
        bool brushed;
        float sheen; // strength of the top light and edge highlights
    };

    Finish finishOf (Module module)
    {
        switch (module)
        {
            case Module::saturation: return { juce::Colour (0xff5e1a1f), false, 1.0f }; // oxblood
            case Module::fet:        return { juce::Colour (0xff26272a), true, 0.9f };  // black anodised
            case Module::opto:       return { juce::Colour (0xffc9c8c1), false, 0.6f }; // light grey
            case Module::width:      return { juce::Colour (0xff43566d), true, 0.9f };  // slate blue
        }
        return { juce::Colours::grey, false, 1.0f };
    }

    // The texture is made at stored pixels, r times kDensity, and drawn back into r in logical
    // points, so it isn't stretched. The clip holds texture and light inside the rounded outline;
    // raisedEdge() runs after restoreState() so that its strokes are not cut by that clip.
    void plate (juce::Graphics& g, juce::Rectangle<float> r, const Finish& finish, int seed)
    {
        const auto pw = juce::roundToInt (r.getWidth() * kDensity), ph = juce::roundToInt (r.getHeight() * kDensity);
        const auto texture = finish.brushed ? brushedMetal (pw, ph, finish.base, 0.018f, seed)
                                            : paintedMetal (pw, ph, finish.base, seed);
        juce::Path outline;
        outline.addRoundedRectangle (r, 2.5f);
        g.saveState();
        g.reduceClipRegion (outline);
        g.drawImage (texture, r);

        // Light falls from above: the top of the plate is a little brighter.
        juce::ColourGradient light = juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.07f * finish.sheen), r.getY(),
                                                                     juce::Colours::black.withAlpha (0.14f), r.getBottom());
        // On a 600-point plate the white has faded out at 0.35 * 600 = 210, and the darkening runs
        // from there to the bottom.
        light.addColour (0.35, juce::Colours::transparentWhite);
        g.setGradientFill (light);
        g.fillRect (r);
        g.restoreState();

        raisedEdge (g, r, 2.5f, finish.sheen);
    }

    // The meter or screen sits proud of the plate and throws a soft shadow.
    void displayMount (juce::Graphics& g, juce::Rectangle<float> display)
    {
        juce::Path housing;
        housing.addRoundedRectangle (display, 5.0f);
        softShadow (g, housing, juce::Colours::black.withAlpha (0.55f), 3.0f, { 0.0f, 2.0f });
    }

    void cornerScrews (juce::Graphics& g, float w, float h)
    {
        screw (g, { 8.5f, 6.5f }, 3.4f, 0.35f);
        screw (g, { w - 7.0f, 6.5f }, 3.4f, 1.1f);
        screw (g, { 8.5f, h - 6.5f }, 3.4f, 0.8f);
        screw (g, { w - 7.0f, h - 6.5f }, 3.4f, 0.1f);
    }

    // y is the centre of the rule: for y = 34 the faint glow spans 32.5 to 35.5 and the solid
    // core, painted over it, 33.4 to 34.6.
    void amberRule (juce::Graphics& g, float x1, float x2, float y)
    {
        g.setColour (kAmberRule.withAlpha (0.22f));
        g.fillRoundedRectangle (x1 - 1.0f, y - 1.5f, x2 - x1 + 2.0f, 3.0f, 1.5f);
        g.setColour (kAmberRule);
        g.fillRect (x1, y - 0.6f, x2 - x1, 1.2f);
    }
} // namespace

void paintModuleFaceplate (juce::Graphics& g, Module module)
{
    const auto finish = finishOf (module);
    // Seeds run from 11 for saturation to 14 for width, so reordering the enum changes the seed a
    // module gets.
    plate (g, { 0.0f, 0.0f, kModuleW, kModuleH }, finish, 11 + (int) module);

    // Title band and engraved rule under it; the code prints title and slot number.
    const auto darkAlpha = module == Module::opto ? 0.35f : 0.6f;
    engravedLine (g, { 10.0f, 38.5f }, { kModuleW - 10.0f, 38.5f }, darkAlpha);
    engravedLine (g, { 10.0f, kModuleH - 40.5f }, { kModuleW - 10.0f, kModuleH - 40.5f }, darkAlpha);

    displayMount (g, { 10.0f, 44.0f, 170.0f, 95.0f });
    cornerScrews (g, kModuleW, kModuleH);
}

void paintOutputFaceplate (juce::Graphics& g)
{
    constexpr float w = 154.0f, h = 600.0f;
    plate (g, { 0.0f, 0.0f, w, h }, { juce::Colour (0xff2b2c2f), true, 0.9f }, 21);
    amberRule (g, 10.0f, w - 10.0f, 34.0f);
    amberRule (g, 10.0f, w - 10.0f, 420.0f);
    displayMount (g, { 10.0f, 426.0f, 134.0f, 74.0f });
    cornerScrews (g, w, h);
}

void paintZapStrip (juce::Graphics& g)
{
    constexpr float w = 1160.0f, h = 62.0f;
    const juce::Rectangle<float> r (0.0f, 0.0f, w, h);
    juce::Path outline;
    outline.addRoundedRectangle (r.reduced (1.0f), 3.0f);
    softShadow (g, outline, juce::Colours::black.withAlpha (0.6f), 2.5f, { 0.0f, 1.5f });
    plate (g, r.reduced (1.0f), { juce::Colour (0xff222326), true, 1.0f }, 31);

    amberRule (g, 12.0f, w - 12.0f, 5.0f);

    // The switch sits on a slightly sunk panel, the faders in a long channel.
    g.setColour (juce::Colours::black.withAlpha (0.22f));
    // Spans x 226 to 1146, which is w - 14, and y 11 to 55; the engraved line follows that bottom
    // edge.
    g.fillRoundedRectangle (226.0f, 11.0f, w - 240.0f, 44.0f, 4.0f);
    engravedLine (g, { 226.0f, 55.0f }, { w - 14.0f, 55.0f }, 0.0f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // Inset by half a point on each side, hence one point less in width and height, so the 0.8
    // stroke stays within the panel.
    g.drawRoundedRectangle (226.5f, 11.5f, w - 241.0f, 43.0f, 4.0f, 0.8f);

    screw (g, { 6.5f, h * 0.5f }, 3.0f, 0.4f);
    screw (g, { w - 6.5f, h * 0.5f }, 3.0f, 1.2f);
}

void paintZapBadge (juce::Graphics& g, bool lit)
{
    const juce::Rectangle<float> r (1.0f, 1.0f, 84.0f, 32.0f);
    juce::Path outline;
    outline.addRoundedRectangle (r, 5.0f);
    softShadow (g, outline, juce::Colours::black.withAlpha (0.7f), 1.5f, { 0.0f, 1.0f });

    // Enamel badge in a chrome bezel.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffd9d9d6), r.getY(), juce::Colour (0xff6e6f71), r.getBottom()));
    g.fillPath (outline);
    const auto inner = r.reduced (2.0f);
    g.setGradientFill (juce::ColourGradient::vertical (lit ? juce::Colour (0xff3a1606) : juce::Colour (0xff141312), inner.getY(),
                                                       lit ? juce::Colour (0xff200b03) : juce::Colour (0xff0b0a0a), inner.getBottom()));
    g.fillRoundedRectangle (inner, 3.5f);

    const juce::Font font (juce::Font::getDefaultSansSerifFontName(), 24.0f, juce::Font::bold | juce::Font::italic);
    const auto face = font.withHorizontalScale (1.05f).withExtraKerningFactor (0.04f);
    g.setFont (face);
    const auto textBox = inner.translated (0.0f, 0.5f);
    if (lit)
    {
        // Blur sizes go 9, 6, 3: the widest halo is laid down first and the tighter ones build up
        // over it. Each pass starts from a fresh clear image, so one blur does not add to another.
        for (int pass = 3; pass >= 1; --pass)
        {
            juce::Image glow (juce::Image::ARGB, 86 * kDensity, 34 * kDensity, true);
            {
                // The inner block ends this context before blur() touches the pixels, so the text
                // is fully drawn by then.
                juce::Graphics gg (glow);
                gg.addTransform (juce::AffineTransform::scale ((float) kDensity));
                gg.setFont (face);
                gg.setColour (juce::Colour (0xffff8a1c));
                gg.drawText ("ZAP!", textBox, juce::Justification::centred, false);
            }
            blur (glow, pass * 3);
            g.setOpacity (0.9f);
            g.drawImage (glow, { 0.0f, 0.0f, 86.0f, 34.0f });
        }
        g.setOpacity (1.0f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xfffff2d0), inner.getY() + 6.0f, juce::Colour (0xffffb142), inner.getBottom() - 5.0f));
    }
    else
    {
        g.setColour (juce::Colour (0xff3d3a36));
    }
    g.drawText ("ZAP!", textBox, juce::Justification::centred, false);

    // Glass dome over the badge.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.22f), inner.getY(),
                                                       juce::Colours::white.withAlpha (0.0f), inner.getCentreY()));
    // Ends at y 17.1, just where the gradient has faded out at the centre line, y 17, so the dome
    // shows no hard lower edge.
    g.fillRoundedRectangle (inner.reduced (1.5f).withHeight (inner.getHeight() * 0.45f), 3.0f);
}
} // namespace art
