/*
 * Lists the images of the user interface as data: what each one is called, where and how large its
 * box is, how many frames it has, and a function that paints it. The painting itself is done by
 * functions declared elsewhere; each row only binds one of them to fixed arguments, so variants
 * such as on, off and down share one painter. Nothing is painted when the table is built, only
 * when a caller invokes an entry's paint function with a graphics context and a frame number.
 */
#include "ArtworkTable.h"

#include "Families.h"

namespace art
{
namespace
{
    // Lamp colours as opaque ARGB. They are at namespace scope, so the LED rows can use them in
    // lambdas that capture nothing.
    const juce::Colour kAmber (0xffffa126), kGreen (0xff4dff6a), kRed (0xffff3b26);

    // Adapts a painter that knows nothing of frames to the Painter signature, for images with a
    // single frame. The frame number is dropped, so any value paints the same picture.
    Painter single (std::function<void (juce::Graphics&)> paint)
    {
        // The function is captured by value, because the returned painter lives on in the table
        // long after this call has ended.
        return [paint] (juce::Graphics& g, int) { paint (g); };
    }
} // namespace

// The table is built on the first call and lives until the program ends, so references to it and
// to its entries stay valid. Callers get it as const and share the one copy.
const std::vector<Entry>& artworkTable()
{
    using S = ButtonState;
    // Each row gives name, file, x, y, w, h, frame count, anchor and painter. Sizes are in logical
    // points, so a 26 x 26 lamp is 52 x 52 pixels at the stored density of 2. Offsets may be
    // negative, for artwork that spills over: a lifted shadow at -24, -24 measuring 262 x 672
    // reaches 24 points past a 190 x 600 faceplate on the left and top, and 262 - 24 - 190 = 48 on
    // the right, with 48 below as well.
    static const std::vector<Entry> table {
        { "button.key.down", "button_key_down@2x.png", 0, 0, 26, 26, 1, "control", single ([] (auto& g) { paintKey (g, true); }) },
        { "button.key.off", "button_key_off@2x.png", 0, 0, 26, 26, 1, "control", single ([] (auto& g) { paintKey (g, false); }) },
        { "button.lit.down", "button_lit_down@2x.png", 0, 0, 134, 30, 1, "control", single ([] (auto& g) { paintLitButton (g, { 134, 30 }, S::down); }) },
        { "button.lit.off", "button_lit_off@2x.png", 0, 0, 134, 30, 1, "control", single ([] (auto& g) { paintLitButton (g, { 134, 30 }, S::off); }) },
        { "button.lit.on", "button_lit_on@2x.png", 0, 0, 134, 30, 1, "control", single ([] (auto& g) { paintLitButton (g, { 134, 30 }, S::on); }) },
        { "button.selector.down", "button_selector_down@2x.png", 0, 0, 31, 24, 1, "control", single ([] (auto& g) { paintSelector (g, { 31, 24 }, S::down); }) },
        { "button.selector.off", "button_selector_off@2x.png", 0, 0, 31, 24, 1, "control", single ([] (auto& g) { paintSelector (g, { 31, 24 }, S::off); }) },
        { "button.selector.on", "button_selector_on@2x.png", 0, 0, 31, 24, 1, "control", single ([] (auto& g) { paintSelector (g, { 31, 24 }, S::on); }) },
        { "button.selector.wide.down", "button_selector_wide_down@2x.png", 0, 0, 62, 26, 1, "control", single ([] (auto& g) { paintSelector (g, { 62, 26 }, S::down); }) },
        { "button.selector.wide.off", "button_selector_wide_off@2x.png", 0, 0, 62, 26, 1, "control", single ([] (auto& g) { paintSelector (g, { 62, 26 }, S::off); }) },
        { "button.selector.wide.on", "button_selector_wide_on@2x.png", 0, 0, 62, 26, 1, "control", single ([] (auto& g) { paintSelector (g, { 62, 26 }, S::on); }) },
        { "fader.cap", "fader_cap@2x.png", -4, -2, 38, 40, 1, "control", single ([] (auto& g) { paintFaderCap (g); }) },
        { "fader.track", "fader_track@2x.png", 0, 0, 132, 12, 1, "control", single ([] (auto& g) { paintFaderTrack (g); }) },
        { "fet.faceplate", "fet_faceplate@2x.png", 0, 0, 190, 600, 1, "module", single ([] (auto& g) { paintModuleFaceplate (g, Module::fet); }) },
        { "fet.shadow.lifted", "fet_shadow_lifted@2x.png", -24, -24, 262, 672, 1, "module", single ([] (auto& g) { paintLiftedShadow (g); }) },
        { "frame.cheeks", "frame_cheeks@2x.png", 0, 0, 1280, 760, 1, "editor", single ([] (auto& g) { paintFrameCheeks (g); }) },
        { "frame.slot.empty", "frame_slot_empty@2x.png", 0, 0, 190, 600, 1, "module", single ([] (auto& g) { paintEmptyBay (g, { 190, 600 }); }) },
        { "knob.72.strip", "knob_72_strip@2x.png", 0, 0, 72, 72, 128, "knob", [] (auto& g, int f) { paintKnob (g, 72.0f, f, 128); } },
        { "knob.80.strip", "knob_80_strip@2x.png", 0, 0, 80, 80, 128, "knob", [] (auto& g, int f) { paintKnob (g, 80.0f, f, 128); } },
        { "led.amber.off", "led_amber_off@2x.png", -6, -6, 26, 26, 1, "control", single ([] (auto& g) { paintLed (g, kAmber, false); }) },
        { "led.amber.on", "led_amber_on@2x.png", -6, -6, 26, 26, 1, "control", single ([] (auto& g) { paintLed (g, kAmber, true); }) },
        { "led.green.off", "led_green_off@2x.png", -6, -6, 26, 26, 1, "control", single ([] (auto& g) { paintLed (g, kGreen, false); }) },
        { "led.green.on", "led_green_on@2x.png", -6, -6, 26, 26, 1, "control", single ([] (auto& g) { paintLed (g, kGreen, true); }) },
        { "led.red.off", "led_red_off@2x.png", -6, -6, 26, 26, 1, "control", single ([] (auto& g) { paintLed (g, kRed, false); }) },
        { "led.red.on", "led_red_on@2x.png", -6, -6, 26, 26, 1, "control", single ([] (auto& g) { paintLed (g, kRed, true); }) },
        { "opto.faceplate", "opto_faceplate@2x.png", 0, 0, 190, 600, 1, "module", single ([] (auto& g) { paintModuleFaceplate (g, Module::opto); }) },
        { "opto.shadow.lifted", "opto_shadow_lifted@2x.png", -24, -24, 262, 672, 1, "module", single ([] (auto& g) { paintLiftedShadow (g); }) },
        { "output.faceplate", "output_faceplate@2x.png", 0, 0, 154, 600, 1, "output", single ([] (auto& g) { paintOutputFaceplate (g); }) },
        { "zap.badge.off", "zap_badge_off@2x.png", 70, 6, 86, 34, 1, "zap", single ([] (auto& g) { paintZapBadge (g, false); }) },
        { "zap.badge.on", "zap_badge_on@2x.png", 70, 6, 86, 34, 1, "zap", single ([] (auto& g) { paintZapBadge (g, true); }) },
        { "zap.strip", "zap_strip@2x.png", -8, -8, 1160, 62, 1, "zap", single ([] (auto& g) { paintZapStrip (g); }) },
        { "sat.faceplate", "sat_faceplate@2x.png", 0, 0, 190, 600, 1, "module", single ([] (auto& g) { paintModuleFaceplate (g, Module::saturation); }) },
        { "sat.shadow.lifted", "sat_shadow_lifted@2x.png", -24, -24, 262, 672, 1, "module", single ([] (auto& g) { paintLiftedShadow (g); }) },
        { "scope.bezel", "scope_bezel@2x.png", 0, 0, 170, 95, 1, "display", single ([] (auto& g) { paintScopeBezel (g); }) },
        { "scope.glass.imager", "scope_glass_imager@2x.png", 5, 5, 160, 85, 1, "display", single ([] (auto& g) { paintScopeGlass (g, ScopeGlass::imager); }) },
        { "scope.glass.wave", "scope_glass_wave@2x.png", 5, 5, 160, 85, 1, "display", single ([] (auto& g) { paintScopeGlass (g, ScopeGlass::wave); }) },
        { "toggle.bat.down", "toggle_bat_down@2x.png", 0, 0, 32, 46, 1, "control", single ([] (auto& g) { paintBatToggle (g, false); }) },
        { "toggle.bat.up", "toggle_bat_up@2x.png", 0, 0, 32, 46, 1, "control", single ([] (auto& g) { paintBatToggle (g, true); }) },
        { "vu.face.gr", "vu_face_gr@2x.png", 9, 9, 152, 77, 1, "display", single ([] (auto& g) { paintVuFace (g, VuFace::gainReduction); }) },
        { "vu.face.limiter", "vu_face_limiter@2x.png", 9, 9, 152, 77, 1, "display", single ([] (auto& g) { paintVuFace (g, VuFace::limiter); }) },
        { "vu.glass", "vu_glass@2x.png", 5, 5, 160, 85, 1, "display", single ([] (auto& g) { paintVuGlass (g); }) },
        { "vu.housing", "vu_housing@2x.png", 0, 0, 170, 95, 1, "display", single ([] (auto& g) { paintVuHousing (g); }) },
        { "width.faceplate", "width_faceplate@2x.png", 0, 0, 190, 600, 1, "module", single ([] (auto& g) { paintModuleFaceplate (g, Module::width); }) },
        { "width.shadow.lifted", "width_shadow_lifted@2x.png", -24, -24, 262, 672, 1, "module", single ([] (auto& g) { paintLiftedShadow (g); }) },
    };
    // Some rows state a value twice, and both places must change together. The button rows repeat
    // their width and height in the painter call, and the knob strips repeat their size and the
    // count of 128 frames. Row order matters too, as the header promises manifest order; the rows
    // are not sorted by name (the zap rows come before the sat rows), so a new row belongs at its
    // manifest position.
    return table;
}
} // namespace art
