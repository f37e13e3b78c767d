#include "processor/PluginProcessor.h"

void DualCompProcessor::loadFactoryPreset (int)
{
}

bool DualCompProcessor::isFactoryPresetModified() const
{
    return false;
}
