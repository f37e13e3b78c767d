/*
 * Builds the editor on a real processor, without a host or an audio thread, and checks how its
 * layout, dimming, knobs, background cache and overlay follow the processor's state. Parameters
 * set before the editor is built show what it takes over on opening; those set afterwards reach
 * the layout and the dimming through timerCallback, which the tests call directly instead of
 * running a message loop. Mouse events and paint calls are likewise handed straight to the editor.
 * The last test needs no editor: it scans the faceplate images for see-through pixels.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "editor/DualCompEditor.h"
#include "editor/EditorLayout.h"
#include "editor/RackBackground.h"
#include "lookandfeel/Rack.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "support/EditorKit.h"

namespace
{
constexpr float kAlphaStep = 1.0f / 255.0f; // component alpha is kept as a byte

// Reads the panels from the first slot to the last and turns each into its stage number, which is
// its place in byStage: 0 saturation, 1 FET, 2 opto, 3 pre-width, 4 post-width. A panel not in
// that list would come out as 5 and so fail the comparison with the expected order.
std::vector<int> stageOrder (DualCompEditor& editor)
{
    std::vector<DragPanel*> byStage { &editor.getSaturationPanel(), &editor.getFetPanel(), &editor.getOptoPanel(),
                                      &editor.getPreWidthPanel(), &editor.getPostWidthPanel() };
    std::vector<int> order;
    for (auto* panel : editor.getPanels())
        order.push_back ((int) (std::find (byStage.begin(), byStage.end(), panel) - byStage.begin()));
    return order;
}

// Paints the editor's own layer into a context of the given physical scale.
void paintAtScale (DualCompEditor& editor, float scale)
{
    // A few pixels are enough, since the tests look at the editor's cached scale and render count
    // and not at the picture. The image has a scale of 1 itself, so the transform alone sets the
    // physical scale.
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    editor.paint (g);
}
} // namespace

TEST (EditorShell, LaysTheModulesOutFromTheRoutingState)
{
    struct Case
    {
        float raw;
        int state;
        std::vector<int> order;
    };
    // The state numbers the 120 orders of five stages lexicographically. 13 = 0 x 24 + 2 x 6 + 0 x
    // 2 + 1: take stage 0, then entry 2 of {1, 2, 3, 4}, which is 3, then entry 0 of {1, 2, 4},
    // which is 1, then entry 1 of {2, 4}, which is 4, and 2 is left. Raw values are rounded first
    // (12.6 to 13) and held to 0..119.
    const Case cases[] {
        { 0.0f, 0, { 0, 1, 2, 3, 4 } },     { 119.0f, 119, { 4, 3, 2, 1, 0 } }, { 105.0f, 105, { 4, 1, 2, 3, 0 } },
        { 12.6f, 13, { 0, 3, 1, 4, 2 } },   { 500.0f, 119, { 4, 3, 2, 1, 0 } }, { -7.0f, 0, { 0, 1, 2, 3, 4 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.raw);
        DualCompProcessor p;
        // Written past the parameter, as a damaged state or an odd host could leave it.
        p.parameters.getRawParameterValue (ParamID::ROUTING_STATE)->store (c.raw);
        DualCompEditor editor (p);
        EXPECT_EQ (editor.getLastRoutingState(), c.state);
        EXPECT_EQ (stageOrder (editor), c.order);
        for (int slot = 0; slot < 5; ++slot)
        {
            // Slots are 190 wide with a gap of 8, so the last one runs from 860 to 1050. Slot
            // numbers count from 1, the index from 0.
            EXPECT_EQ (editor.getPanels()[(size_t) slot]->getBounds(), juce::Rectangle<int> (68 + 198 * slot, 68, 190, 600));
            EXPECT_EQ (editor.getPanels()[(size_t) slot]->getSlotNumber(), slot + 1);
        }
    }
}

TEST (EditorShell, FollowsARoutingChangeMadeElsewhereOnTheNextTick)
{
    DualCompProcessor p;
    DualCompEditor editor (p);
    // A lifted module belongs to the old order, so the tick that takes over a new routing must
    // also put this back to -1.
    p.liftedStage = 2;
    test::setParameter (p, ParamID::ROUTING_STATE, 105.0f);
    editor.timerCallback();
    EXPECT_EQ (stageOrder (editor), (std::vector<int> { 4, 1, 2, 3, 0 }));
    // State 105 swaps the two outer stages: post-width moves to the first slot and saturation to
    // the fifth.
    EXPECT_EQ (editor.getPostWidthPanel().getBounds().getX(), 68);
    EXPECT_EQ (editor.getSaturationPanel().getSlotNumber(), 5);
    EXPECT_EQ (p.liftedStage.load(), -1);
}

TEST (EditorShell, DimsOutputCeilingAndZapStripByTheirSwitches)
{
    DualCompProcessor p;
    // These are the opposite of the values set further down, so each switch is seen in both
    // positions. No tick is called before the first check: the editor has to open with the right
    // dimming.
    test::setParameter (p, ParamID::VOL_MATCH, 1.0f);
    test::setParameter (p, ParamID::LIMIT_ON, 0.0f);
    test::setParameter (p, ParamID::ZAP_ON, 0.0f);
    DualCompEditor editor (p);

    auto expectState = [&] (bool volMatch, bool limiter, bool zap) {
        EXPECT_EQ (editor.getOutputKnob().isEnabled(), ! volMatch);
        EXPECT_NEAR (editor.getOutputKnob().getAlpha(), volMatch ? 0.4f : 1.0f, kAlphaStep);
        EXPECT_EQ (editor.getCeilingKnob().isEnabled(), limiter);
        EXPECT_NEAR (editor.getCeilingKnob().getAlpha(), limiter ? 1.0f : 0.35f, kAlphaStep);
        EXPECT_NEAR (editor.getLimiterMeter().getAlpha(), limiter ? 1.0f : 0.35f, kAlphaStep);
        // The casts give the list one element type; sliders and a label have no common type that
        // the compiler would deduce for it.
        for (juce::Component* c : { (juce::Component*) &editor.getGlueSlider(), (juce::Component*) &editor.getSmearSlider(),
                                    (juce::Component*) &editor.getPushSlider(), (juce::Component*) &editor.getGlueLabel() })
            EXPECT_NEAR (c->getAlpha(), zap ? 1.0f : 0.4f, kAlphaStep);
        EXPECT_TRUE (editor.getPushSlider().isEnabled()); // dimmed faders still move
    };

    {
        SCOPED_TRACE ("as opened");
        expectState (true, false, false);
    }
    test::setParameter (p, ParamID::VOL_MATCH, 0.0f);
    test::setParameter (p, ParamID::LIMIT_ON, 1.0f);
    test::setParameter (p, ParamID::ZAP_ON, 1.0f);
    editor.timerCallback();
    {
        SCOPED_TRACE ("after the switches changed");
        expectState (false, true, true);
    }
}

TEST (EditorShell, DimsBypassedModules)
{
    DualCompProcessor p;
    test::setParameter (p, ParamID::OPTO_BYPASS, 1.0f);
    test::setParameter (p, ParamID::FET_BYPASS, 0.0f);
    DualCompEditor editor (p);
    editor.timerCallback();
    // The panel's own alpha is a float and compares directly. The meter's is a component alpha:
    // 0.45 x 255 = 114.75 has no exact byte, so it needs the tolerance of one step.
    EXPECT_FLOAT_EQ (editor.getOptoPanel().getPanelAlpha(), 0.45f);
    EXPECT_NEAR (editor.getOptoPanel().getMeter().getAlpha(), 0.45f, kAlphaStep);
    EXPECT_FLOAT_EQ (editor.getFetPanel().getPanelAlpha(), 1.0f);
}

TEST (EditorShell, BindsEveryKnobWithItsDoubleClickValueAndReadout)
{
    DualCompProcessor p;
    DualCompEditor editor (p);

    struct Case
    {
        juce::Slider* slider;
        double doubleClick;
        double shown;
        const char* text;
    };
    // A missing knob is reported here by its id and returned as null, so the table can still be
    // built; the loop below ends the test before using it.
    auto knob = [] (DragPanel& panel, const char* id) {
        auto* k = panel.findKnob (id);
        EXPECT_NE (k, nullptr) << id;
        return k != nullptr ? &k->slider : nullptr;
    };
    const Case cases[] {
        { &editor.getMixKnob(), 100.0, 100.0, "100 %" },
        { &editor.getOutputKnob(), 0.0, -3.5, "-3.5 dB" },
        { &editor.getCeilingKnob(), 0.0, -0.3, "-0.3 dB" },
        { &editor.getGlueSlider(), 0.0, 42.0, "42 %" },
        { knob (editor.getSaturationPanel(), ParamID::INPUT), 0.0, 6.0, "6.0 dB" },
        { knob (editor.getSaturationPanel(), ParamID::DRIVE), 0.0, 3.2, "3.2" },
        { knob (editor.getFetPanel(), ParamID::FET_ATTACK), 4.0, 4.0, "4.0" },
        { knob (editor.getFetPanel(), ParamID::FET_RELEASE), 4.0, 6.1, "6.1" },
        { knob (editor.getFetPanel(), ParamID::FET_SC_HPF), 20.0, 120.0, "120 Hz" },
        { knob (editor.getOptoPanel(), ParamID::OPTO_PEAK), 0.0, 40.0, "40.0" },
        { knob (editor.getOptoPanel(), ParamID::SC_HPF), 20.0, 45.0, "45 Hz" },
        { knob (editor.getPreWidthPanel(), ParamID::WIDTH), 0.0, 30.0, "30 %" },
        { knob (editor.getPostWidthPanel(), ParamID::FINAL_WIDTH), 0.0, -20.0, "-20 %" },
        { knob (editor.getPostWidthPanel(), ParamID::POST_WIDTH_HPF), 20.0, 150.0, "150 Hz" },
    };
    for (const auto& c : cases)
    {
        ASSERT_NE (c.slider, nullptr);
        SCOPED_TRACE (c.text);
        EXPECT_TRUE (c.slider->isDoubleClickReturnEnabled());
        EXPECT_DOUBLE_EQ (c.slider->getDoubleClickReturnValue(), c.doubleClick);
        // Formats a value without moving the slider, so the parameters keep their defaults through
        // the loop.
        EXPECT_EQ (c.slider->getTextFromValue (c.shown), c.text);
        // A typed read-out comes back as the value.
        EXPECT_NEAR (c.slider->getValueFromText (c.text), c.shown, 0.051);
    }

    // The knob moves its parameter.
    auto* attack = knob (editor.getFetPanel(), ParamID::FET_ATTACK);
    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // parameter can be read on the next line. The pointer needs no check: the table holds the same
    // knob, and the loop would have ended the test on null.
    attack->setValue (7.0, juce::sendNotificationSync);
    EXPECT_NEAR (test::parameterValue (p, ParamID::FET_ATTACK), 7.0f, 1e-3f);
}

TEST (EditorShell, RendersTheBackgroundOncePerDisplayScale)
{
    DualCompProcessor p;
    DualCompEditor editor (p);

    struct Step
    {
        float physicalScale;
        float cachedAt;
        // Counted since the editor was built, so a step that repeats the number above it was
        // painted from the cache.
        int renders;
    };
    // 2.0005 is close enough to 2 to reuse that image, and 0.3 is raised to the lowest scale, 0.5.
    const Step steps[] {
        { 1.0f, 1.0f, 1 }, { 1.0f, 1.0f, 1 }, { 2.0f, 2.0f, 2 }, { 2.0005f, 2.0f, 2 }, { 0.3f, 0.5f, 3 }, { 0.3f, 0.5f, 3 },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.physicalScale);
        paintAtScale (editor, step.physicalScale);
        EXPECT_FLOAT_EQ (editor.getBackgroundScale(), step.cachedAt);
        EXPECT_EQ (editor.getBackgroundRenderCount(), step.renders);
    }

    // The cache already holds scale 0.5 from the last step, so a fourth render can only come from
    // resized() having dropped it.
    editor.resized();
    paintAtScale (editor, 0.5f);
    EXPECT_EQ (editor.getBackgroundRenderCount(), 4);

    // Scales above 8 are held there, which bounds the image's size, and NaN falls back to 1.
    EXPECT_FLOAT_EQ (ui::backgroundScaleFor (10.0f), 8.0f);
    EXPECT_FLOAT_EQ (ui::backgroundScaleFor (8.0f), 8.0f);
    EXPECT_FLOAT_EQ (ui::backgroundScaleFor (std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

TEST (EditorShell, InformationOverlayOpensFromTheHeaderAndAnyClickClosesIt)
{
    DualCompProcessor p;
    DualCompEditor editor (p);
    // getComponentAt finds nothing in a hidden component, so the hit checks below depend on this.
    editor.setVisible (true); // as its window shows it
    const auto mixCentre = editor.getMixKnob().getBounds().getCentre();
    const auto mixBefore = test::parameterValue (p, ParamID::MIX);
    using Mode = DualCompEditor::OverlayMode;

    auto mixTakesTheClick = [&] {
        auto* hit = editor.getComponentAt (mixCentre);
        // The hit may be a child of the knob instead of the knob itself, and both count.
        return hit == &editor.getMixKnob() || editor.getMixKnob().isParentOf (hit);
    };

    // Between the logo and the LCD nothing opens it.
    editor.mouseDown (test::clickOn (editor, { 375.0f, 30.0f }));
    EXPECT_EQ (editor.getOverlayMode(), Mode::None);
    EXPECT_TRUE (mixTakesTheClick());

    for (auto opener : { juce::Point<float> (100.0f, 30.0f), juce::Point<float> (500.0f, 40.0f) })
    {
        SCOPED_TRACE (opener.toString());
        editor.mouseDown (test::clickOn (editor, opener));
        EXPECT_EQ (editor.getOverlayMode(), Mode::About);
        // Over a control the click now reaches the editor, which closes the page.
        EXPECT_EQ (editor.getComponentAt (mixCentre), &editor);
        editor.mouseDown (test::clickOn (editor, mixCentre.toFloat()));
        EXPECT_EQ (editor.getOverlayMode(), Mode::None);
        EXPECT_TRUE (mixTakesTheClick());
    }

    editor.getAboutKey().onClick();
    EXPECT_EQ (editor.getOverlayMode(), Mode::About);
    // Clicks that closed the page landed over the mix knob, and none of them may have moved its
    // parameter.
    EXPECT_EQ (test::parameterValue (p, ParamID::MIX), mixBefore);
}

TEST (EditorShell, NoPrintedCaptionNeedsMoreSqueezeThanItMayHave)
{
    DualCompProcessor p;
    DualCompEditor editor (p);

    // A std::function and not auto, because the lambda calls itself to walk down the component
    // tree.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
        // Labels directly inside a slider are its value read-out and not a printed caption, so
        // they are left out, as are empty ones.
        if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && label->getText().isNotEmpty()
                                                         && dynamic_cast<juce::Slider*> (c.getParentComponent()) == nullptr)
        {
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (label->getFont(), label->getText(), 0.0f, 0.0f);
            const auto natural = glyphs.getBoundingBox (0, -1, true).getWidth();
            const auto room = (float) label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth();
            // The caption's unsqueezed width, narrowed as far as the rack allows, must still be
            // less than the label's width inside its border.
            EXPECT_LT (natural * Rack::kTightestSqueeze, room) << label->getText();
        }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (editor);
}

TEST (EditorShell, ClosingReleasesTheLiftedStageAndLeavesForeignChildrenAlone)
{
    DualCompProcessor p;
    // Declared outside the inner scope so that it outlives the editor. It lives on the stack, so
    // the editor may only detach it: deleting it as one of its own children would be an invalid
    // free.
    juce::Label foreign;
    {
        DualCompEditor editor (p);
        editor.addChildComponent (foreign);
        p.liftedStage = 3;
    }
    EXPECT_EQ (p.liftedStage.load(), -1);
    EXPECT_EQ (foreign.getParentComponent(), nullptr);
}

TEST (EditorShell, ModuleFaceplatesHideTheFrameButForTheirCorners)
{
    // The editor leaves the frame under each module undrawn, but for the corners and the
    // outermost point of each edge; that is only right while the faceplates cover the rest.
    ui::Assets assets;
    for (const auto* name : { "sat.faceplate", "fet.faceplate", "opto.faceplate", "width.faceplate" })
    {
        SCOPED_TRACE (name);
        const auto index = assets.indexOf (name);
        const auto* info = assets.info (index);
        ASSERT_NE (info, nullptr);
        // The same 190 x 600 as a slot in the editor's layout, with no offset, so the plate spans
        // its whole module.
        EXPECT_EQ (juce::Rectangle<int> (info->x, info->y, info->w, info->h), juce::Rectangle<int> (0, 0, 190, 600));
        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto image = assets.image (index, scale);
            // Both margins are given in layout units and become pixels of the image at this scale.
            const auto corner = juce::roundToInt (DragPanel::kFaceplateCorner * scale);
            const auto edge = juce::roundToInt (DragPanel::kFaceplateEdge * scale);
            const auto w = image.getWidth(), h = image.getHeight();
            int seeThrough = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    // Near a corner means close to a vertical and a horizontal side at once, which
                    // leaves out four squares; the edge strip needs only one side to be close.
                    const auto nearCorner = (x < corner || x >= w - corner) && (y < corner || y >= h - corner);
                    const auto onEdge = x < edge || x >= w - edge || y < edge || y >= h - edge;
                    // Anything short of full opacity would let the undrawn frame show through.
                    // Pixels are counted so that a bad plate gives one failure with a total, not
                    // one for each of up to thousands of pixels.
                    if (! nearCorner && ! onEdge && image.getPixelAt (x, y).getAlpha() < 255)
                        ++seeThrough;
                }
            EXPECT_EQ (seeThrough, 0) << "at scale " << scale;
        }
    }
}
