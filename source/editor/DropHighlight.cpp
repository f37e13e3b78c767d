#include "editor/DropHighlight.h"

#include "editor/EditorLayout.h"
#include "lookandfeel/Rack.h"

void DropHighlight::showOver (int newSlot)
{
    slot = newSlot;
    if (slot < 0)
    {
        setVisible (false);
        return;
    }
    // Moving and showing repaint the old and the new area, nothing else.
    setBounds (layout::highlightArea (slot));
    setVisible (true);
}

void DropHighlight::paint (juce::Graphics& g)
{
    if (slot < 0)
        return;
    g.setColour (Rack::silkscreen.withAlpha (layout::kHighlightAlpha));
    g.fillRoundedRectangle (layout::highlightPlate (slot) - getPosition().toFloat(), layout::kHighlightCorner);
}
