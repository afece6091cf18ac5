#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** The strip across the top of the editor, in front of everything: panels sliding in from above
    pass beneath it unseen. */
class TopMaskArea : public juce::Component
{
public:
    void paint (juce::Graphics&) override;
};

} // namespace zarvel
