#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** A dark inset pill with a thin lighter rim along its top and left edges, placed behind the
    control panel's round buttons and infinity controls. It takes no clicks. */
class CircularBevel : public juce::Component
{
public:
    CircularBevel();
    void paint (juce::Graphics&) override;
};

} // namespace zarvel
