/*
 * Looks up the housing's art and turns the areas glassView reports into repaint requests.
 */
#include "displays/PhosphorHousing.h"

namespace ui
{
PhosphorHousing::PhosphorHousing (Assets& a, const char* art) : assets (a), glassArt (art)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

void PhosphorHousing::findArt()
{
    // A flag rather than the indices records the lookup, so it runs once whatever indexOf
    // returned.
    if (looked)
        return;
    bezel = assets.indexOf ("scope.bezel");
    glass = assets.indexOf (glassArt);
    looked = true;
}

void PhosphorHousing::askForTrace()
{
    screen().dirty = true;
    repaint (glassView.ask (screen(), unitScale()));
}

void PhosphorHousing::followTrace()
{
    const auto area = glassView.follow (screen(), unitScale());
    if (! area.isEmpty())
        repaint (area);
}
} // namespace ui
