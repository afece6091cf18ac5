#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** The infinity switch: a toggle that only shows its state with two images; its owner applies
    the clicks. */
class InfinityButton : public juce::Button
{
public:
    explicit InfinityButton (const juce::String& name);
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

} // namespace zarvel
