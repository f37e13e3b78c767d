/*
 * Paints the rack itself, the background behind the module plates. paintFrameCheeks() builds the
 * whole 1280 by 760 picture from back to front: steel case, header plate with its display windows,
 * rails, six empty bays, bottom lip and finally the wooden cheeks. Later steps cover the edges of
 * earlier ones, so their order matters. paintEmptyBay() takes its geometry from the rectangle it
 * is given, which lets it serve module and output bays alike and be called on its own. Coordinates
 * are logical points; textures are generated at kDensity times that size.
 */
#include "Families.h"
#include "Materials.h"

namespace art
{
namespace
{
    constexpr float kWidth = 1280.0f, kHeight = 760.0f;
    constexpr float kCheek = 46.0f;
    constexpr float kBayTop = 68.0f, kBayHeight = 600.0f;

    void rackRail (juce::Graphics& g, juce::Rectangle<float> r, int seed)
    {
        g.drawImage (brushedMetal (juce::roundToInt (r.getWidth() * kDensity), juce::roundToInt (r.getHeight() * kDensity),
                                   juce::Colour (0xff3a3b3e), 0.02f, seed), r);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.10f), r.getY(),
                                                           juce::Colours::black.withAlpha (0.35f), r.getBottom()));
        g.fillRect (r);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        // Centred half a point above the bottom edge, so the one-point line fills the rail's last
        // row instead of straddling the edge.
        g.drawLine (r.getX(), r.getBottom() - 0.5f, r.getRight(), r.getBottom() - 0.5f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.14f));
        g.drawLine (r.getX(), r.getY() + 0.5f, r.getRight(), r.getY() + 0.5f, 0.8f);

        // Threaded holes, one pair per bay and a few in between, as on a real rail.
        for (float x = 76.0f; x < r.getRight() - 20.0f; x += 33.0f)
        {
            // x starts at an absolute 76, not at the rail's edge, so both rails have their holes
            // in the same columns. Six steps of 33 make 198, the distance between module bays, so
            // the pattern repeats from bay to bay, starting 8 points in from the left edge.
            const auto hole = juce::Rectangle<float> (5.0f, 3.2f).withCentre ({ x, r.getCentreY() });
            g.setColour (juce::Colours::black.withAlpha (0.85f));
            g.fillRoundedRectangle (hole, 1.6f);
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.drawLine (hole.getX() + 1.0f, hole.getBottom() + 0.4f, hole.getRight() - 1.0f, hole.getBottom() + 0.4f, 0.5f);
        }
    }

    void cheek (juce::Graphics& g, juce::Rectangle<float> r, bool left, int seed)
    {
        juce::Path shape;
        // The flags are top left, top right, bottom left, bottom right: the outer corners are
        // rounded and the inner ones stay square against the case.
        shape.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 7.0f, 7.0f, left, ! left, left, ! left);
        g.saveState();
        g.reduceClipRegion (shape);
        g.drawImage (walnut (juce::roundToInt (r.getWidth() * kDensity), juce::roundToInt (r.getHeight() * kDensity), seed), r);

        // Rounded board: the outer edge turns away from the light, the inner edge meets the frame.
        const auto outerX = left ? r.getX() : r.getRight(), innerX = left ? r.getRight() : r.getX();
        // Running from outer to inner edge makes the same stops mirror themselves for the right
        // cheek: the highlight at 0.18 * 46 = 8.3 points lies at x 8.3 on the left and about
        // 1271.7 on the right.
        juce::ColourGradient round (juce::Colours::black.withAlpha (0.55f), outerX, 0.0f, juce::Colours::black.withAlpha (0.35f), innerX, 0.0f, false);
        round.addColour (0.18, juce::Colours::white.withAlpha (0.08f));
        round.addColour (0.45, juce::Colours::transparentBlack);
        round.addColour (0.9, juce::Colours::black.withAlpha (0.1f));
        g.setGradientFill (round);
        g.fillRect (r);

        // Oiled finish: a soft vertical sheen.
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.08f), r.getY(),
                                                           juce::Colours::black.withAlpha (0.25f), r.getBottom()));
        g.fillRect (r);
        g.restoreState();

        g.setColour (juce::Colours::black.withAlpha (0.8f));
        // Drawn after the clip is lifted, as the seam just inside the cheek: x 45.5 on the left,
        // 1234.5 on the right.
        g.drawLine (innerX + (left ? -0.5f : 0.5f), r.getY(), innerX + (left ? -0.5f : 0.5f), r.getBottom(), 1.0f);

        // Recessed bolts that hold the cheek to the frame.
        for (const auto y : { 34.0f, kHeight - 34.0f })
        {
            // Set 2 points towards the frame from the middle of the board: x 25 on the left, 1255
            // on the right.
            const juce::Point<float> c (r.getCentreX() + (left ? 2.0f : -2.0f), y);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.fillEllipse (juce::Rectangle<float> (13.0f, 13.0f).withCentre (c));
            screw (g, c, 4.6f, left ? 0.5f : 1.3f);
        }
    }

    void displayRecess (juce::Graphics& g, juce::Rectangle<float> r)
    {
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRoundedRectangle (r, 3.5f);
        // Past its end point the gradient stays transparent, so filling the whole window shades
        // only its top 5 points.
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.5f), r.getY(),
                                                           juce::Colours::transparentBlack, r.getY() + 5.0f));
        g.fillRoundedRectangle (r, 3.5f);
        g.setColour (juce::Colours::white.withAlpha (0.13f));
        g.drawLine (r.getX() + 3.0f, r.getBottom() + 0.5f, r.getRight() - 3.0f, r.getBottom() + 0.5f, 0.8f);
    }
} // namespace

// The frame's shadow is laid over the rails and connector as well as the back wall; painted
// earlier, it would leave them too bright for something deep in the cavity.
void paintEmptyBay (juce::Graphics& g, juce::Rectangle<float> bay)
{
    // The cavity: a dark back wall lit only at its top.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff121213), bay.getY(), juce::Colour (0xff070707), bay.getBottom()));
    g.fillRect (bay);

    // Side rails of the bay with their rows of holes.
    for (const auto x : { bay.getX() + 2.0f, bay.getRight() - 12.0f })
    {
        const juce::Rectangle<float> rail (x, bay.getY() + 14.0f, 10.0f, bay.getHeight() - 28.0f);
        g.setGradientFill (juce::ColourGradient::horizontal (juce::Colour (0xff232325), rail.getX(), juce::Colour (0xff19191a), rail.getRight()));
        g.fillRect (rail);
        // In a 600-point bay the rail is 572 long, so the holes sit 10 to 554 below its top, 35 in
        // all; the 6-point margin rules out the next one at 570.
        for (float y = rail.getY() + 10.0f; y < rail.getBottom() - 6.0f; y += 16.0f)
        {
            g.setColour (juce::Colours::black);
            g.fillRoundedRectangle (juce::Rectangle<float> (4.0f, 4.0f).withCentre ({ rail.getCentreX(), y }), 0.8f);
        }
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.drawLine (rail.getX() + 0.5f, rail.getY(), rail.getX() + 0.5f, rail.getBottom(), 0.8f);
    }

    // Card guide and edge connector waiting for a module.
    const juce::Rectangle<float> connector (bay.getCentreX() - 32.0f, bay.getBottom() - 40.0f, 64.0f, 12.0f);
    g.setColour (juce::Colour (0xff1b1b1c));
    g.fillRoundedRectangle (connector, 1.5f);
    g.setColour (juce::Colours::black);
    g.fillRect (connector.reduced (5.0f, 4.0f));
    g.setColour (juce::Colour (0xff6d5a2c).withAlpha (0.6f));
    // Contacts start 7 points in and stop before 58, giving 17 of them; the last ends at 56.2,
    // still inside the slot, which runs from 5 to 59.
    for (float x = connector.getX() + 7.0f; x < connector.getRight() - 6.0f; x += 3.0f)
        g.fillRect (x, connector.getCentreY() - 1.0f, 1.2f, 2.0f);

    // Shadow thrown by the frame onto the back wall.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.75f), bay.getY(), juce::Colours::transparentBlack, bay.getY() + 26.0f));
    g.fillRect (bay);
    g.setGradientFill (juce::ColourGradient::horizontal (juce::Colours::black.withAlpha (0.5f), bay.getX(), juce::Colours::transparentBlack, bay.getX() + 12.0f));
    g.fillRect (bay);
    g.setGradientFill (juce::ColourGradient::horizontal (juce::Colours::transparentBlack, bay.getRight() - 12.0f, juce::Colours::black.withAlpha (0.5f), bay.getRight()));
    g.fillRect (bay);
    g.setColour (juce::Colours::black);
    g.drawRect (bay, 1.0f);
}

void paintFrameCheeks (juce::Graphics& g)
{
    // Still visible where the rounded outer corners of the cheeks leave the picture uncovered.
    g.fillAll (juce::Colour (0xff0c0c0c));

    // The steel case between the cheeks.
    const juce::Rectangle<float> body (kCheek, 0.0f, kWidth - 2.0f * kCheek, kHeight);
    g.drawImage (paintedMetal (juce::roundToInt (body.getWidth() * kDensity), juce::roundToInt (body.getHeight() * kDensity), juce::Colour (0xff1b1b1d), 3), body);

    // Header plate: brushed, with the display windows sunk into it.
    const juce::Rectangle<float> header (kCheek + 4.0f, 5.0f, kWidth - 2.0f * kCheek - 8.0f, 52.0f);
    juce::Path headerShape;
    headerShape.addRoundedRectangle (header, 2.5f);
    softShadow (g, headerShape, juce::Colours::black.withAlpha (0.7f), 2.0f, { 0.0f, 1.5f });
    g.drawImage (brushedMetal (juce::roundToInt (header.getWidth() * kDensity), juce::roundToInt (header.getHeight() * kDensity), juce::Colour (0xff2e2f33), 0.02f, 5), header);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.06f), header.getY(), juce::Colours::black.withAlpha (0.18f), header.getBottom()));
    g.fillRect (header);
    raisedEdge (g, header, 2.5f);
    displayRecess (g, { 385.0f, 20.0f, 256.0f, 34.0f });
    displayRecess (g, { 659.0f, 20.0f, 318.0f, 34.0f });
    screw (g, { header.getX() + 9.0f, header.getCentreY() }, 3.4f, 0.2f);
    screw (g, { header.getRight() - 9.0f, header.getCentreY() }, 3.4f, 0.9f);

    // Rails above and below the bays.
    rackRail (g, { kCheek + 2.0f, 60.0f, kWidth - 2.0f * kCheek - 4.0f, 10.0f }, 8);
    // The lower rail starts at 666 while the bays end at 668, and the upper one ends at 70 while
    // they start at 68; the bays cover 2 points of each and so are painted afterwards.
    rackRail (g, { kCheek + 2.0f, 666.0f, kWidth - 2.0f * kCheek - 4.0f, 18.0f }, 9);

    // Six empty bays: five module slots and the output section.
    for (int i = 0; i < 5; ++i)
        paintEmptyBay (g, { 68.0f + 198.0f * (float) i, kBayTop, 190.0f, kBayHeight });
    // Continues the 198-point pitch, 68 + 5 * 198 = 1058, but is 154 wide like the output plate.
    paintEmptyBay (g, { 1058.0f, kBayTop, 154.0f, kBayHeight });

    // Bottom lip of the case under the character strip.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff202022), 752.0f, juce::Colour (0xff0b0b0c), kHeight));
    g.fillRect (kCheek, 752.0f, kWidth - 2.0f * kCheek, kHeight - 752.0f);

    cheek (g, { 0.0f, 0.0f, kCheek, kHeight }, true, 41);
    cheek (g, { kWidth - kCheek, 0.0f, kCheek, kHeight }, false, 42);
}
} // namespace art
