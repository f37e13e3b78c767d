/*
 * Keeps a row of buttons and one parameter in step, using indices as parameter values. A click
 * runs select(), which lights the button and notifies the host; a parameter change arrives through
 * the attachment and runs show(), which maps the value back to a button. Both set toggle states
 * without notification, so neither direction triggers the other.
 */
#include "panels/ButtonGroupBinding.h"

#include <cmath>

ButtonGroupBinding::ButtonGroupBinding (juce::RangedAudioParameter* p, std::vector<juce::Button*> group)
    : parameter (p), buttons (std::move (group)), isSwitch (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)
{
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // select() sets the toggle states itself; a self-toggling button would go dark on a second
        // click.
        buttons[i]->setClickingTogglesState (false);
        buttons[i]->onClick = [this, i] { select ((int) i); };
    }

    if (parameter == nullptr)
        return;
    attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float value) { show (value); });
    attachment->sendInitialUpdate();
}

ButtonGroupBinding::~ButtonGroupBinding()
{
    attachment.reset();
    for (auto* button : buttons)
        button->onClick = nullptr;
}

int ButtonGroupBinding::buttonFor (float value, int numButtons, bool switchParameter) noexcept
{
    if (numButtons <= 0)
        return -1;
    if (switchParameter)
        return value > 0.5f ? numButtons - 1 : 0;
    // Infinities go to the end buttons and NaN to the first, since none can be cast to int.
    if (! std::isfinite (value))
        return value > 0.0f ? numButtons - 1 : 0;
    // Limiting before the cast keeps huge values in int range. With 5 buttons, 2.6 gives 3, while
    // 9 becomes 5 and then 4.
    const auto rounded = std::round (juce::jlimit (-1.0f, (float) numButtons, value));
    return juce::jlimit (0, numButtons - 1, (int) rounded);
}

void ButtonGroupBinding::select (int index)
{
    for (size_t j = 0; j < buttons.size(); ++j)
        buttons[j]->setToggleState ((int) j == index, juce::dontSendNotification);

    // One notification, no gesture: a click on a selector is a single step, not a drag.
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
}

void ButtonGroupBinding::show (float value)
{
    const auto lit = buttonFor (value, (int) buttons.size(), isSwitch);
    for (size_t j = 0; j < buttons.size(); ++j)
        buttons[j]->setToggleState ((int) j == lit, juce::dontSendNotification);
}
