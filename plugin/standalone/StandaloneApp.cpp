// The Standalone's application: JUCE's own (juce_StandaloneFilterApp.cpp) with its settings file
// checked before JUCE reads it. Compiled into the Standalone alone.
#include "StandaloneSettings.h"
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace zarvel
{
namespace
{
    class StandaloneApp final : public juce::JUCEApplication
    {
    public:
        // Storage is set up in the constructor, before initialise checks the file and asks for the
        // settings.
        StandaloneApp() { appProperties.setStorageParameters (StandaloneSettings::options()); }

        const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        // Several copies may run at once, and a second launch is simply ignored by this one.
        bool moreThanOneInstanceAllowed() override { return true; }
        void anotherInstanceStarted (const juce::String&) override {}

        void initialise (const juce::String&) override
        {
            // An unreadable file is kept aside; one that cannot be moved is left unread and unwritten.
            const auto file = StandaloneSettings::options().getDefaultFile();
            // prepare runs before getUserSettings, which is what opens the file, so a bad file is
            // dealt with before JUCE reads it.
            auto* settings = StandaloneSettings::prepare (file) ? appProperties.getUserSettings() : nullptr;

            // The final false leaves the property set owned by appProperties, which writes it out
            // in shutdown.
            mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
                getApplicationName(),
                juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                settings,
                false);
            mainWindow->setVisible (true);
        }

        void shutdown() override
        {
            // Destroying the window first ends its use of the property set before appProperties
            // saves it.
            mainWindow = nullptr;
            appProperties.saveIfNeeded();
        }

        void systemRequestedQuit() override
        {
            // The plug-in's state is saved on every attempt to quit, including each retry.
            if (mainWindow != nullptr)
                mainWindow->pluginHolder->savePluginState();

            // When modal windows had to be dismissed, quitting waits 100 ms and asks again through
            // the application instance, giving them time to close.
            if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            {
                juce::Timer::callAfterDelay (100, [] {
                    if (auto* app = juce::JUCEApplicationBase::getInstance())
                        app->systemRequestedQuit();
                });
            }
            else
            {
                quit();
            }
        }

    private:
        juce::ApplicationProperties appProperties;
        std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    };
} // namespace
} // namespace zarvel

START_JUCE_APPLICATION (zarvel::StandaloneApp)
