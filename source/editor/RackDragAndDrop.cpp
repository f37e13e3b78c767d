// The rack as a drop target: a held module leaves an empty slot behind, the slot under
// the pointer lights up, and a drop swaps two modules and writes the new order.
#include "editor/DualCompEditor.h"

#include "dsp/RoutingOrder.h"
#include "editor/EditorLayout.h"
#include "panels/DragIds.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

namespace
{
constexpr int kSettleMs = 140;
constexpr double kSettleStartSpeed = 2.0;
constexpr double kSettleEndSpeed = 0.0;
} // namespace

bool DualCompEditor::isInterestedInDragSource (const SourceDetails& details)
{
    const auto description = details.description.toString();
    for (const auto* id : { dragid::sat, dragid::fet, dragid::opto, dragid::preWidth, dragid::postWidth })
        if (description == id)
            return true;
    return false;
}

int DualCompEditor::calculateRoutingStateFromVisualOrder() const
{
    const DragPanel* byStage[kNumStages] { &saturationPanel, &fetPanel, &optoPanel, &preWidthPanel, &postWidthPanel };
    dsp::StageOrder order {};
    for (size_t slot = 0; slot < order.size(); ++slot)
    {
        order[slot] = kPostWidthStage; // anything that is none of the five counts as the last stage
        if (slot < panels.size())
            for (int stage = 0; stage < kNumStages; ++stage)
                if (panels[slot] == byStage[stage])
                    order[slot] = stage;
    }
    return dsp::encodeRouting (order);
}

int DualCompEditor::stageOf (const juce::Component* module) const noexcept
{
    const juce::Component* byStage[kNumStages] { &saturationPanel, &fetPanel, &optoPanel, &preWidthPanel, &postWidthPanel };
    for (int stage = 0; stage < kNumStages; ++stage)
        if (module == byStage[stage])
            return stage;
    return -1;
}

void DualCompEditor::showHighlight (int slot)
{
    if (slot == hoverSlot)
        return;
    hoverSlot = slot;
    dropHighlight.showOver (draggedSlot >= 0 ? hoverSlot : -1);
}

void DualCompEditor::returnToIdle()
{
    processor.liftedStage = -1;
    draggedSlot = -1;
    showHighlight (-1);
    for (auto* panel : panels)
        panel->setVisible (true);
    repaint();
}

void DualCompEditor::dragOperationStarted (const SourceDetails& details)
{
    animator.cancelAllAnimations (false);
    returnToIdle();
    layOutPanels();

    // The framework has just added its picture of the held module; the plate goes under it.
    childrenAtLift.clear();
    for (auto* child : getChildren())
        if (! ownChildren.contains (child))
        {
            dropHighlight.toBehind (child);
            childrenAtLift.add (child);
        }

    for (size_t slot = 0; slot < panels.size(); ++slot)
    {
        if (panels[slot] != details.sourceComponent.get())
            continue;
        draggedSlot = (int) slot;
        panels[slot]->setVisible (false); // the empty-slot picture shows through
        repaint (layout::slot (draggedSlot));
        processor.liftedStage = stageOf (panels[slot]);
        return;
    }
}

void DualCompEditor::itemDragMove (const SourceDetails& details)
{
    showHighlight (draggedSlot >= 0 ? layout::dropSlotForX (details.localPosition.x) : -1);
}

void DualCompEditor::itemDragExit (const SourceDetails&)
{
    showHighlight (-1);
}

void DualCompEditor::itemDropped (const SourceDetails& details)
{
    animator.cancelAllAnimations (false);
    showHighlight (-1);

    auto* dropped = dynamic_cast<DragPanel*> (details.sourceComponent.get());
    const auto origin = draggedSlot;
    if (dropped == nullptr || origin < 0 || origin >= (int) panels.size() || panels[(size_t) origin] != dropped)
    {
        returnToIdle();
        return;
    }

    const auto dropPosition = details.localPosition - dropped->getGrabOffset();
    draggedSlot = -1;

    DragPanel* displaced = nullptr;
    juce::Rectangle<int> displacedFrom;
    const auto target = layout::dropSlotForX (details.localPosition.x);
    if (target != origin && target < (int) panels.size())
    {
        std::swap (panels[(size_t) origin], panels[(size_t) target]);
        displaced = panels[(size_t) origin];
        displacedFrom = displaced->getBounds();

        const auto state = calculateRoutingStateFromVisualOrder();
        lastRoutingState = state; // so the refresh loop does not rebuild the rack once more
        if (auto* routing = processor.parameters.getParameter (ParamID::ROUTING_STATE))
            routing->setValueNotifyingHost (routing->convertTo0to1 ((float) state));
    }

    processor.liftedStage = -1;
    layOutPanels();
    dropped->setVisible (true);
    hideFadingPicture();

    // Both modules glide the last stretch into their slots.
    const auto settle = [this] (DragPanel& module, juce::Rectangle<int> from) {
        const auto to = module.getBounds();
        if (from.isEmpty() || from == to)
            return;
        module.setBounds (from);
        animator.animateComponent (&module, to, 1.0f, kSettleMs, false, kSettleStartSpeed, kSettleEndSpeed);
    };
    settle (*dropped, { dropPosition.x, dropPosition.y, layout::kModuleWidth, layout::kModuleHeight });
    if (displaced != nullptr)
        settle (*displaced, displacedFrom);

    repaint();
}

void DualCompEditor::hideFadingPicture()
{
    // On a drop the framework fades its picture out where it was let go, while the module
    // itself glides from there into its slot: the module would be seen twice. The fading
    // copy is the one child that came since the lift.
    for (auto* child : getChildren())
        if (! ownChildren.contains (child) && ! childrenAtLift.contains (child))
            child->setVisible (false);
    childrenAtLift.clear();
}

void DualCompEditor::dragOperationEnded (const SourceDetails&)
{
    returnToIdle();
}
