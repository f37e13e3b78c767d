#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "assets/AssetStore.h"
#include "assets/EmbeddedResources.h"
#include "lookandfeel/Rack.h"
#include "lookandfeel/RatioButtonLookAndFeel.h"
#include "panels/DragIds.h"
#include "panels/DragPanel.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"

namespace
{
constexpr int kWidth = 190;
constexpr int kHeight = 600;
const juce::Rectangle<int> kLed { 156, 7, 28, 26 };
const juce::Rectangle<int> kPrintBand { 0, 12, kWidth, 16 };
const juce::Colour kDarkPrint { 0xFF1A1A1A };

// The editor's shared look-and-feels over one set of artwork.
struct Styles
{
    ui::Assets& assets;
    ModernKnobLookAndFeel knob { assets };
    LedToggleLookAndFeel led { assets, false, "amber" };
    LedToggleLookAndFeel bypass { assets, true, "amber" };
    LedToggleLookAndFeel warning { assets, false, "red" };
    RatioButtonLookAndFeel selector { assets };
    RackStyles styles { knob, led, bypass, warning, selector };

    explicit Styles (ui::Assets& a) : assets (a) {}
};

// A module as the panels derive it, optionally with its own legend colour.
struct Module : DragPanel
{
    std::optional<juce::Colour> legend;

    Module (const char* dragId, const char* name, juce::AudioProcessorValueTreeState& tree, RackStyles& rack,
            const char* bypass, ui::Assets& art, const char* prefix, std::optional<juce::Colour> colour = {})
        : DragPanel (dragId, name, tree, rack, bypass, art, prefix), legend (colour)
    {
        setSize (kWidth, kHeight);
        setVisible (true); // as the editor shows it
    }

    juce::Colour legendColour() const override { return legend.value_or (DragPanel::legendColour()); }
};

struct Stage
{
    const char* id;
    const char* title;
    const char* bypass;
    const char* prefix;
    std::optional<juce::Colour> legend;
};

const Stage kStages[] = {
    { dragid::sat, "SATURATION", ParamID::SAT_BYPASS, "sat", {} },
    { dragid::fet, "FET COMP", ParamID::FET_BYPASS, "fet", {} },
    { dragid::opto, "OPTO COMP", ParamID::OPTO_BYPASS, "opto", kDarkPrint },
    { dragid::preWidth, "WIDTH", ParamID::PRE_WIDTH_BYPASS, "width", {} },
    { dragid::postWidth, "WIDTH", ParamID::POST_WIDTH_BYPASS, "width", {} },
};

juce::Image paint (juce::Component& c, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (c.getWidth() * scale), juce::roundToInt (c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

void keep (const juce::Image& image, const juce::String& name)
{
    if (juce::SystemStats::getEnvironmentVariable ("HALCYRA_KEEP_PICTURES", {}).isEmpty())
        return;
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("halcyra-panels").getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

void setBypass (DualCompProcessor& p, const char* id, bool bypassed)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
}

// Device pixels that differ between two paintings, outside a logical area left out.
std::optional<juce::Rectangle<int>> differences (const juce::Image& a, const juce::Image& b, float scale,
                                                 juce::Rectangle<int> ignored = {})
{
    const auto skip = (ignored.toFloat() * scale).toNearestInt();
    std::optional<juce::Rectangle<int>> box;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! skip.contains (x, y) && a.getPixelAt (x, y) != b.getPixelAt (x, y))
                box = box ? box->getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
    return box;
}

// Highest alpha among pixels of the colour's RGB inside a logical area.
int peakAlpha (const juce::Image& image, juce::Colour rgb, juce::Rectangle<int> logical, float scale)
{
    return test::peakAlphaOf (image, rgb, (logical.toFloat() * scale).toNearestInt());
}

// Artwork without images: the frame's own printing alone.
ui::AssetStore blankStore()
{
    return ui::AssetStore (ui::Manifest::parse (ui::embeddedManifestText()), [] (const juce::String&) { return juce::Image(); });
}

// Records what a repaint invalidates.
struct RepaintRecorder : juce::CachedComponentImage
{
    juce::RectangleList<int> invalidated;
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { invalidated.add ({ 0, 0, 1 << 20, 1 << 20 }); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { invalidated.add (area); return false; }
    void releaseResources() override {}
};
} // namespace

TEST (DragPanel, PaintsFaceplateLegendsAndBypassLedForEveryStage)
{
    constexpr float scale = 2.0f;
    DualCompProcessor p;
    ui::Assets assets;
    Styles s (assets);

    for (const auto& stage : kStages)
    {
        SCOPED_TRACE (stage.id);
        Module module (stage.id, stage.title, p.parameters, s.styles, stage.bypass, assets, stage.prefix, stage.legend);
        module.setSlotNumber (3);
        EXPECT_EQ (module.getBypassLed().getBounds(), kLed);

        // The faceplate alone, and with the LED the look-and-feel lights for a running stage.
        juce::Image faceplate (juce::Image::ARGB, kWidth * 2, kHeight * 2, true);
        {
            juce::Graphics g (faceplate);
            g.addTransform (juce::AffineTransform::scale (scale));
            assets.draw (g, assets.indexOf (juce::String (stage.prefix) + ".faceplate"), { 0.0f, 0.0f });
        }
        ASSERT_TRUE (differences (faceplate, juce::Image (juce::Image::ARGB, kWidth * 2, kHeight * 2, true), scale).has_value());
        auto withLed = [&] (const char* led) {
            auto image = faceplate.createCopy();
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            assets.draw (g, assets.indexOf (led), { (float) kLed.getX() + 7.0f, (float) kLed.getY() + 6.0f });
            return image;
        };

        setBypass (p, stage.bypass, false);
        const auto running = paint (module, scale);
        keep (running, juce::String (stage.prefix) + "-" + stage.id + "-running");

        // Everything outside the printed band and the LED is the faceplate itself; the
        // printing lies inside the band, the number from x 12, the title before width - 32.
        const auto printed = differences (running, faceplate, scale, kLed);
        ASSERT_TRUE (printed.has_value());
        EXPECT_GE (printed->getY(), 12 * 2);
        EXPECT_LE (printed->getBottom(), 28 * 2);
        EXPECT_GE (printed->getX(), 12 * 2);
        EXPECT_LE (printed->getRight(), (kWidth - 32) * 2);
        EXPECT_FALSE (differences (running.getClippedImage (kLed * 2), withLed ("led.amber.on").getClippedImage (kLed * 2), scale));

        setBypass (p, stage.bypass, true);
        EXPECT_TRUE (module.getBypassLed().getToggleState());
        const auto bypassed = paint (module, scale);
        EXPECT_FALSE (differences (bypassed.getClippedImage (kLed * 2), withLed ("led.amber.off").getClippedImage (kLed * 2), scale));

        // Dimmed as the refresh loop dims a bypassed module: the LED and the printing fade,
        // the faceplate stays as it is.
        module.setPanelAlpha (0.45f);
        const auto dimmed = paint (module, scale);
        keep (dimmed, juce::String (stage.prefix) + "-" + stage.id + "-bypassed");
        const auto faded = differences (dimmed, bypassed, scale);
        ASSERT_TRUE (faded.has_value());
        EXPECT_TRUE ((kPrintBand.getUnion (kLed) * 2).contains (*faded));
        EXPECT_TRUE (differences (dimmed.getClippedImage (kLed * 2), bypassed.getClippedImage (kLed * 2), scale).has_value());
        setBypass (p, stage.bypass, false);
    }
}

TEST (DragPanel, SlotNumberAndTitleOpacityFollowPanelAlpha)
{
    constexpr float scale = 4.0f; // glyph stems cover whole device pixels
    DualCompProcessor p;
    auto store = blankStore();
    ui::Assets assets (store);
    Styles s (assets);
    const juce::Rectangle<int> number { 12, 12, 20, 16 }, titleArea { 32, 12, kWidth - 64, 16 };

    struct Case { std::optional<juce::Colour> legend; float panelAlpha; int numberAlpha; int titleAlpha; };
    const Case cases[] = {
        { {}, 1.0f, 153, 255 },
        { {}, 0.45f, 69, 115 }, // 255 x 0.27 = 68.85
        { kDarkPrint, 1.0f, 153, 255 },
        { kDarkPrint, 0.45f, 69, 115 },
        { juce::Colour (0x80FFC800), 1.0f, 153, 128 }, // the title keeps the legend's own alpha
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.panelAlpha) + " " + c.legend.value_or (Rack::silkscreen).toDisplayString (true));
        Module module (dragid::fet, "FET COMP", p.parameters, s.styles, ParamID::FET_BYPASS, assets, "fet", c.legend);
        module.setPanelAlpha (c.panelAlpha);
        const auto image = paint (module, scale);
        const auto rgb = c.legend.value_or (Rack::silkscreen);
        EXPECT_EQ (peakAlpha (image, rgb, number, scale), c.numberAlpha);
        EXPECT_EQ (peakAlpha (image, rgb, titleArea, scale), c.titleAlpha);
    }

    // Slot 3 prints "03", left-aligned in its box.
    Module module (dragid::fet, "", p.parameters, s.styles, ParamID::FET_BYPASS, assets, "fet");
    module.setSlotNumber (3);
    juce::Image expected (juce::Image::ARGB, kWidth * 4, kHeight * 4, true);
    {
        juce::Graphics g (expected);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setFont (Rack::monoFont (11.0f));
        g.setColour (Rack::silkscreen.withAlpha ((juce::uint8) 153));
        g.drawText ("03", number, juce::Justification::centredLeft, false);
    }
    EXPECT_FALSE (differences (paint (module, scale), expected, scale, kLed).has_value());
}

TEST (DragPanel, SlotChangeRepaintsOnlyTheTopBandAndPrintingSkipsOtherClips)
{
    DualCompProcessor p;
    ui::Assets assets;
    Styles s (assets);
    Module module (dragid::sat, "SATURATION", p.parameters, s.styles, ParamID::SAT_BYPASS, assets, "sat");
    auto* recorder = new RepaintRecorder();
    module.setCachedComponentImage (recorder);
    recorder->invalidated.clear(); // installing it invalidates everything once

    module.setSlotNumber (1);
    EXPECT_TRUE (recorder->invalidated.isEmpty());
    module.setSlotNumber (4);
    EXPECT_EQ (module.getSlotNumber(), 4);
    EXPECT_EQ (recorder->invalidated.getBounds(), juce::Rectangle<int> (0, 0, kWidth, 42));
    module.setCachedComponentImage (nullptr);

    // A repaint below the band leaves the printing out and draws only the faceplate there.
    juce::Image clipped (juce::Image::ARGB, kWidth, kHeight, true), whole (juce::Image::ARGB, kWidth, kHeight, true);
    {
        juce::Graphics g (clipped);
        g.reduceClipRegion (0, 100, kWidth, 100);
        module.paint (g);
    }
    {
        juce::Graphics g (whole);
        module.paint (g);
    }
    EXPECT_FALSE (differences (clipped.getClippedImage ({ 0, 100, kWidth, 100 }), whole.getClippedImage ({ 0, 100, kWidth, 100 }), 1.0f));
}

TEST (DragPanel, LedIsBoundToTheBypassParameter)
{
    DualCompProcessor p;
    ui::Assets assets;
    Styles s (assets);
    Module module (dragid::opto, "OPTO COMP", p.parameters, s.styles, ParamID::OPTO_BYPASS, assets, "opto", kDarkPrint);
    auto& led = module.getBypassLed();
    auto* param = p.parameters.getParameter (ParamID::OPTO_BYPASS);

    EXPECT_EQ (&led.getLookAndFeel(), &s.bypass);
    EXPECT_EQ (led.getTooltip(), "Stage on / bypass");
    EXPECT_TRUE (led.isVisible());
    EXPECT_EQ (module.getComponentAt (kLed.getCentre()), &led);

    ASSERT_FALSE (led.getToggleState());
    for (const float expected : { 1.0f, 0.0f })
    {
        led.triggerClick();
        test::dispatchMessagesFor (20);
        EXPECT_EQ (param->getValue(), expected);
        EXPECT_EQ (led.getToggleState(), expected > 0.5f);
    }

    param->setValueNotifyingHost (1.0f); // host automation moves the LED
    EXPECT_TRUE (led.getToggleState());

    // An unknown parameter leaves the LED unattached; clicking it changes no parameter.
    Module loose (dragid::opto, "OPTO COMP", p.parameters, s.styles, "NO_SUCH_BYPASS", assets, "opto");
    // The parameters themselves, not the tree: the tree catches up with the automation above
    // on the framework's own timer, whenever that fires.
    const auto valuesOf = [&p] {
        std::vector<float> values;
        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());
        return values;
    };
    const auto before = valuesOf();
    loose.getBypassLed().triggerClick();
    test::dispatchMessagesFor (20);
    EXPECT_TRUE (loose.getBypassLed().getToggleState());
    EXPECT_EQ (valuesOf(), before);
}

TEST (DragPanel, SetupRoutinesGiveControlsTheModulesLookAndLegendColour)
{
    DualCompProcessor p;
    ui::Assets assets;
    Styles s (assets);

    for (const auto legend : { std::optional<juce::Colour>(), std::optional<juce::Colour> (kDarkPrint) })
    {
        Module module (dragid::fet, "FET COMP", p.parameters, s.styles, ParamID::FET_BYPASS, assets, "fet", legend);
        const auto colour = module.legendColour();
        SCOPED_TRACE (colour.toDisplayString (true));

        juce::Slider knob;
        juce::Label label, caption;
        LedToggleButton listen, key;
        module.setupRotaryKnob (knob, label, "Attack", 12.5, " ms", 1);
        module.setupLabel (caption, "mono below");
        module.setupScListen (listen);
        module.setupExtKey (key);

        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (&knob.getLookAndFeel(), &s.knob);
        EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderOutlineColourId), colour);
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (knob.isTextBoxEditable());
        EXPECT_EQ (knob.getTextBoxWidth(), 62);
        EXPECT_EQ (knob.getTextBoxHeight(), 18);
        EXPECT_TRUE (knob.isDoubleClickReturnEnabled());
        EXPECT_EQ (knob.getDoubleClickReturnValue(), 12.5);
        EXPECT_EQ (knob.getTextValueSuffix(), " ms");
        EXPECT_EQ (knob.getNumDecimalPlacesToDisplay(), 1);

        for (auto* l : { &label, &caption })
        {
            EXPECT_EQ (l->getJustificationType(), juce::Justification::centred);
            EXPECT_EQ (l->findColour (juce::Label::textColourId), colour);
            EXPECT_FLOAT_EQ (l->getFont().getHeight(), 10.0f);
            EXPECT_FLOAT_EQ (l->getFont().getHorizontalScale(), 1.0f);
            EXPECT_FLOAT_EQ (l->getFont().getExtraKerningFactor(), 0.18f);
            EXPECT_TRUE (l->getFont().isBold());
            bool self = true, children = true;
            l->getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self);
        }
        EXPECT_EQ (label.getText(), "ATTACK");
        EXPECT_EQ (caption.getText(), "MONO BELOW");

        EXPECT_EQ (listen.getButtonText(), "SC Listen");
        EXPECT_EQ (key.getButtonText(), "Ext Key");
        EXPECT_EQ (key.getTooltip(), "Drive this compressor from the plugin's sidechain input (route a track to it in your DAW)");
        for (auto* t : { &listen, &key })
        {
            EXPECT_EQ (t->findColour (juce::ToggleButton::textColourId), colour);
            EXPECT_EQ (&t->getLookAndFeel(), &s.led);
        }

        for (juce::Component* c : { (juce::Component*) &knob, (juce::Component*) &label, (juce::Component*) &caption,
                                    (juce::Component*) &listen, (juce::Component*) &key })
        {
            EXPECT_EQ (c->getParentComponent(), &module);
            EXPECT_TRUE (c->isVisible());
        }

        // Dimming reaches every control, the LED included.
        module.setPanelAlpha (0.45f);
        for (auto* child : module.getChildren())
            EXPECT_NEAR (child->getAlpha(), 0.45f, 1.0f / 255.0f); // stored as a byte

        for (juce::Component* c : { (juce::Component*) &knob, (juce::Component*) &listen, (juce::Component*) &key })
            c->setLookAndFeel (nullptr);
    }
}

TEST (DragPanel, ADragNeedsARackAndTheFrameworksThreshold)
{
    DualCompProcessor p;
    ui::Assets assets;
    Styles s (assets);
    Module module (dragid::preWidth, "WIDTH", p.parameters, s.styles, ParamID::PRE_WIDTH_BYPASS, assets, "width");

    auto event = [&] (bool dragged) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 40.0f, 90.0f }, {}, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &module, &module, now, { 20.6f, 70.4f }, now, 1, dragged);
    };

    module.mouseDrag (event (true)); // no rack around it: nothing to drop into
    EXPECT_EQ (module.getGrabOffset(), juce::Point<int>());

    struct Rack : juce::Component, juce::DragAndDropContainer {} rack;
    rack.addAndMakeVisible (module);

    module.mouseDown (event (false));
    module.mouseDrag (event (false)); // still within the framework's threshold
    EXPECT_EQ (module.getGrabOffset(), juce::Point<int>());

    // Past it the lift is prepared; no real pointer holds a button here, so the framework
    // starts no drag and the next move tries again (the window tests drive real drags).
    module.mouseDrag (event (true));
    EXPECT_EQ (module.getGrabOffset(), juce::Point<int> (21, 70));
    EXPECT_FALSE (module.isDragStarted());
    EXPECT_FALSE (rack.isDragAndDropActive());
    rack.removeChildComponent (&module);
}
