/*
 * Lists a hosted plug-in's program names in order. For VST3 it reads them from the plug-in's
 * program lists through IUnitInfo; for every other format it asks the JUCE instance for each
 * program's name.
 */
#include "HostedPlugin.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wshadow-field", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant",
                                     "-Wunused-parameter", "-Wextra-semi", "-Wsign-conversion", "-Wcast-align", "-Wpedantic")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace zh
{
namespace
{
    // Returns an empty list when the instance has no VST3 component or the component does not
    // offer IUnitInfo.
    std::vector<juce::String> vst3ProgramNames (juce::AudioPluginInstance& plugin)
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        };

        Visitor visitor;
        // Only the visitor's VST3 callback sets component, so for any other instance it stays
        // null.
        plugin.getExtensions (visitor);
        std::vector<juce::String> names;

        if (visitor.component == nullptr)
            return names;

        Steinberg::Vst::IUnitInfo* units = nullptr;

        if (visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units) != Steinberg::kResultOk || units == nullptr)
            return names;

        for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
        {
            Steinberg::Vst::ProgramListInfo info {};

            // A list whose info can't be read is skipped, and names from the other lists are still
            // collected.
            if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
                continue;

            for (Steinberg::int32 program = 0; program < info.programCount; ++program)
            {
                Steinberg::Vst::String128 name {};

                // A name that can't be read is skipped, so a position in the result need not match
                // the program's index.
                if (units->getProgramName (info.id, program, name) == Steinberg::kResultOk)
                    names.emplace_back (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) name));
            }
        }

        units->release();
        return names;
    }
} // namespace

std::vector<juce::String> programNames (Format f, juce::AudioPluginInstance& plugin)
{
    if (f == Format::vst3)
        return vst3ProgramNames (plugin);

    std::vector<juce::String> names;

    // When getNumPrograms() is zero the list is empty.
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        names.push_back (plugin.getProgramName (i));

    return names;
}
} // namespace zh
