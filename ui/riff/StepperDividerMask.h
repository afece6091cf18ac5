#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** A plain patch in the control background, laid over part of the density-steps box. */
class StepperDividerMask : public juce::Component
{
public:
    void paint (juce::Graphics&) override;
};

} // namespace zarvel
