// The editor's fonts and pictures prepared on their own thread while the plug-in is made: an
// editor asking for them meanwhile gets them whole, and nothing is built twice. Run under
// ThreadSanitizer.
#include "Artwork.h"
#include "Processor.h"
#include <gtest/gtest.h>

using namespace zarvel;

namespace
{
void pumpUntilPrepared()
{
    for (int waited = 0; ! Artwork::isPrepared() && waited < 30000; waited += 5)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    ASSERT_TRUE (Artwork::isPrepared());
}

/** Pictures of the start, middle and end of the catalogue there, and text measured with each
    font (glyphs the thread loaded and glyphs loaded now). */
void expectWhole (const Images& images, const Fonts& fonts)
{
    for (const auto* picture : { &images.diceNormal, &images.logo, &images.panelShape, &images.modeGlow, &images.greenGlow, &images.removeMapping })
        EXPECT_NE (picture->get(), nullptr);

    const juce::String text (juce::CharPointer_UTF8 ("Sustain Notes 1/16 C#3 -24 +12 \xc3\xa9"));

    for (const auto* font : { &fonts.extraboldFont, &fonts.boldFont, &fonts.semiboldFont, &fonts.bookFont })
        EXPECT_GT (font->withHeight (20.0f).getStringWidthFloat (text), 100.0f);
}
} // namespace

TEST (Artwork, AskedForWhileItIsPreparedIsWhole)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    Processor processor; // starts the preparation

    // At once, as the Standalone opens its window: the message thread builds or waits.
    const auto& images = Images::images();
    const auto& fonts = Fonts::fonts();
    expectWhole (images, fonts);

    pumpUntilPrepared();
    EXPECT_EQ (&Images::images(), &images);
    EXPECT_EQ (&Fonts::fonts(), &fonts);
}

TEST (Artwork, PreparedWhileTheMessageLoopRunsIsWholeAndKept)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    Processor processor;
    pumpUntilPrepared();

    // A second plug-in made later shares it.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    Processor another;
    const auto& images = Images::images();
    const auto& fonts = Fonts::fonts();
    expectWhole (images, fonts);
    pumpUntilPrepared();
    EXPECT_EQ (&Images::images(), &images);
}
