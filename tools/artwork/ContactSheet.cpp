/*
 * Draws every asset of a generated artwork folder onto one large PNG for checking by eye. The
 * manifest is read from the folder and feeds a store that loads the images, and the sheet is
 * filled through the same asset classes the user interface code provides. At the top comes a rack
 * preview, then text display samples, then one labelled cell for each asset at 1x and 2x. Layout
 * runs before any drawing, because the sheet's height is known only once the last cell is placed.
 */
#include "Generate.h"

#include "RackPreview.h"
#include "lookandfeel/Rack.h"

namespace art
{
namespace
{
    constexpr int kSheetWidth = 4000;
    constexpr int kMargin = 24;
    constexpr int kLabelHeight = 22;
    const juce::Colour kBackground (0xff3a3a3c);
    // Sample frames from first to last of a 128-frame strip. A strip with fewer frames would be
    // read beyond its end.
    const int kStripFrames[] = { 0, 32, 64, 96, 127 };

    // Width and height a cell needs: the asset at 1x beside it at 2x (strips show five frames).
    juce::Point<int> cellSize (const ui::AssetInfo& a)
    {
        // A strip 72 points wide needs 5 * 72 * 3 + 16 * 5 + 16 = 1176 by 22 + 144 + 12 = 178. A
        // single lamp 26 wide needs only 110 and is widened to 260 to leave room for its label.
        const auto copies = a.frames > 1 ? (int) std::size (kStripFrames) : 1;
        return { juce::jmax (260, copies * a.w * 3 + 16 * copies + 16), kLabelHeight + a.h * 2 + 12 };
    }

    void drawFrame (juce::Graphics& g, const ui::Assets& assets, int index, int frame, juce::Point<float> at, float scale)
    {
        const auto& a = *assets.info (index);
        // The image is requested for the scale at which it lands on the sheet, combining the
        // context's own scale with the one asked for here.
        const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor() * scale;
        const auto image = assets.image (index, physical);
        if (image.isNull())
            return;
        // Frames are stacked from top to bottom, so the height is divided by the frame count, and
        // frame f starts f heights down. This is in the pixels of the image received, whatever its
        // density.
        const auto frameH = image.getHeight() / a.frames;
        g.drawImage (image.getClippedImage ({ 0, frame * frameH, image.getWidth(), frameH }),
                     { at.x, at.y, (float) a.w * scale, (float) a.h * scale });
    }

    void drawCell (juce::Graphics& g, const ui::Assets& assets, int index, juce::Point<int> at)
    {
        const auto& a = *assets.info (index);
        g.setColour (juce::Colours::white);
        g.setFont (Rack::monoFont (15.0f));
        g.drawText (a.name + "  (" + juce::String (a.w) + " x " + juce::String (a.h) + (a.frames > 1 ? " x " + juce::String (a.frames) : juce::String()) + ")",
                    at.x, at.y, 900, kLabelHeight - 4, juce::Justification::centredLeft, false);

        g.setOpacity (1.0f);
        auto x = (float) at.x;
        const auto y = (float) (at.y + kLabelHeight);
        if (a.frames > 1)
        {
            for (const auto frame : kStripFrames)
            {
                drawFrame (g, assets, index, frame, { x, y }, 1.0f);
                drawFrame (g, assets, index, frame, { x + (float) a.w + 8.0f, y }, 2.0f);
                // The 1x copy, a gap of 8 and the 2x copy take 3w + 8, so a step of 3w + 16 leaves
                // 8 points before the next frame.
                x += (float) a.w * 3.0f + 16.0f;
            }
            return;
        }

        // Through the skin's own drawing path, offsets cancelled so the box starts at the cell.
        assets.draw (g, index, { x - (float) a.x, y - (float) a.y }, 1.0f);
        g.saveState();
        // Scaling comes before the translation, so the position is in unscaled sheet pixels. An
        // asset with x = -6 is drawn at 6, and its box starts exactly at the translated origin.
        g.addTransform (juce::AffineTransform::scale (2.0f).translated (x + (float) a.w + 16.0f, y));
        assets.draw (g, index, { (float) -a.x, (float) -a.y }, 1.0f);
        g.restoreState();
    }

    void drawLcdSamples (juce::Graphics& g, juce::Point<int> at)
    {
        g.setColour (juce::Colours::white);
        g.setFont (Rack::monoFont (15.0f));
        g.drawText ("Rack::drawLcd lit / unlit / squeezed, 1x and 2x", at.x, at.y, 900, kLabelHeight - 4, juce::Justification::centredLeft, false);
        for (int s = 1; s <= 2; ++s)
        {
            g.saveState();
            // The 2x row starts 40 below the 1x row, which is 28 high. It ends at 22 + 40 + 56 =
            // 118, within the 140 reserved for the samples.
            g.addTransform (juce::AffineTransform::scale ((float) s).translated ((float) at.x, (float) (at.y + kLabelHeight + (s - 1) * 40)));
            const auto font = Rack::monoFont (12.5f).withExtraKerningFactor (0.06f);
            Rack::drawLcd (g, { 0.0f, 0.0f, 250.0f, 28.0f }, "PRESET  VOCAL POLISH", font, juce::Justification::centredLeft, true);
            Rack::drawLcd (g, { 270.0f, 0.0f, 250.0f, 28.0f }, "PRESET  VOCAL POLISH", font, juce::Justification::centredLeft, false);
            Rack::drawLcd (g, { 540.0f, 0.0f, 120.0f, 28.0f }, "PRESET  MASTER SHEEN *", font, juce::Justification::centredLeft, true);
            Rack::drawLcd (g, { 680.0f, 5.0f, 62.0f, 18.0f }, "-12.5 dB", Rack::monoFont (12.0f), juce::Justification::centred, true);
            g.restoreState();
        }
    }
} // namespace

bool writeContactSheet (const juce::File& folder, const juce::File& sheetFile)
{
    const auto manifest = ui::Manifest::parse (folder.getChildFile ("manifest.json").loadFileAsString());
    // Leaves before the old sheet is deleted, so a folder without assets does not cost the
    // previous result.
    if (manifest.assets.empty())
        return false;

    ui::AssetStore store (manifest, [folder] (const juce::String& file) {
        return juce::ImageFileFormat::loadFrom (folder.getChildFile (file));
    });
    // Built on the store, so it is declared after it and destroyed first.
    const ui::Assets assets (store);

    // Lay the cells out in rows below the rack preview (2x) and the LCD samples.
    struct Placed
    {
        int index;
        juce::Point<int> at;
    };
    std::vector<Placed> placed;
    const auto previewHeight = 760 * 2;
    // Cells start at 24 + 1520 + 24 + 140 = 1708, below the preview and the samples.
    auto x = kMargin, y = kMargin + previewHeight + kMargin + 140, rowHeight = 0;
    for (int i = 0; i < store.size(); ++i)
    {
        const auto size = cellSize (*store.info (i));
        // Starts a new row when the cell would cross the right margin. The second condition keeps
        // a cell wider than the sheet from leaving an empty row, since it is already at the left
        // edge.
        if (x + size.x > kSheetWidth - kMargin && x > kMargin)
        {
            x = kMargin;
            y += rowHeight + kMargin;
            rowHeight = 0;
        }
        placed.push_back ({ i, { x, y } });
        x += size.x + kMargin;
        rowHeight = juce::jmax (rowHeight, size.y);
    }

    juce::Image sheet (juce::Image::RGB, kSheetWidth, y + rowHeight + kMargin, true);
    {
        // The inner scope ends the graphics context before the image is encoded, so all drawing is
        // finished by then.
        juce::Graphics g (sheet);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.fillAll (kBackground);

        g.saveState();
        g.addTransform (juce::AffineTransform::scale (2.0f).translated ((float) kMargin, (float) kMargin));
        paintRackPreview (g, assets);
        g.restoreState();

        drawLcdSamples (g, { kMargin, kMargin + previewHeight + kMargin });
        for (const auto& cell : placed)
            drawCell (g, assets, cell.index, cell.at);
    }

    // A JUCE output stream opens an existing file at its end, so without the deletion a new PNG
    // would be appended to the old one.
    sheetFile.deleteFile();
    juce::FileOutputStream out (sheetFile);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (sheet, out);
}
} // namespace art
