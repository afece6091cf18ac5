// The first editor of a process, opened while its artwork is still being prepared on another
// thread, paints whole: pixel for pixel what an editor opened afterwards paints.
#include "Artwork.h"
#include "GuiSupport.h"
#include "Processor.h"

using namespace zarvel;

TEST (FirstPaint, AnEditorOpenedWhileTheArtworkIsPreparedPaintsWhole)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    Processor processor; // starts the preparation

    for (auto size : { juce::Point<int> (1024, 768), juce::Point<int> (820, 615) })
    {
        SCOPED_TRACE (size.toString());
        processor.manager.editorWidth = size.x;
        processor.manager.editorHeight = size.y;

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        const auto first = zt::snapshot (*editor);
        editor.reset();

        zt::pumpUntil ([] { return Artwork::isPrepared(); }, 30000);
        ASSERT_TRUE (Artwork::isPrepared());

        editor.reset (processor.createEditor());
        const auto later = zt::snapshot (*editor);
        editor.reset();

        ASSERT_EQ (first.getBounds(), later.getBounds());
        int differing = 0;

        for (int y = 0; y < first.getHeight(); ++y)
            for (int x = 0; x < first.getWidth(); ++x)
                differing += first.getPixelAt (x, y) != later.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0);
    }
}
