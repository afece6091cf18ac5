#pragma once

#include <string_view>

/*
    The product and maker details as CMakeLists.txt gives them to juce_add_plugin, which also writes
    them into the plug-in formats' descriptions: the information panel shows some of these.
*/
namespace zarvel::productInfo
{
inline constexpr std::string_view name { JucePlugin_Name };
inline constexpr std::string_view description { JucePlugin_Desc };
inline constexpr std::string_view version { JucePlugin_VersionString };
inline constexpr std::string_view maker { JucePlugin_Manufacturer };
inline constexpr std::string_view website { JucePlugin_ManufacturerWebsite };

// The formats take the address as a mailto: URI; people read it without the scheme.
inline constexpr std::string_view emailUri { JucePlugin_ManufacturerEmail };
inline constexpr std::string_view email = emailUri.substr (emailUri.find (':') + 1);
} // namespace zarvel::productInfo
