# The engine library (engine/): the riff model, built against juce_core, juce_events and
# juce_audio_basics alone. Its sources see engine/ and those three modules only, so an include of a
# plug-in or editor header, or of another JUCE module, is a compile error.
#
# JUCE's module targets add the modules' source files to every target that links them. The engine
# library therefore takes only their include folders and definitions and compiles none of JUCE:
# the plug-in library links it next to its own full set of modules, and programs of the engine
# alone take the three modules from that library's archive (zarvel_engine_dev).

set(zarvel_engine_modules juce_core juce_events juce_audio_basics)

# A folder holding the three modules alone, for the engine's own sources.
get_target_property(zarvel_juce_modules_folder juce_core INTERFACE_JUCE_MODULE_PATH)
set(zarvel_engine_modules_folder ${CMAKE_BINARY_DIR}/engine-juce-modules)
file(MAKE_DIRECTORY ${zarvel_engine_modules_folder})
foreach(module ${zarvel_engine_modules})
    file(CREATE_LINK ${zarvel_juce_modules_folder}/${module} ${zarvel_engine_modules_folder}/${module} SYMBOLIC)
endforeach()

add_library(zarvel_engine_juce_headers INTERFACE)
foreach(module ${zarvel_engine_modules})
    target_compile_definitions(zarvel_engine_juce_headers INTERFACE
        $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()
target_link_libraries(zarvel_engine_juce_headers INTERFACE zarvel_juce_settings)

file(GLOB zarvel_engine_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/*.cpp)
add_library(zarvel_engine STATIC ${zarvel_engine_sources})
zarvel_own_code(zarvel_engine)
zarvel_unity_batches(zarvel_engine 7 ${zarvel_engine_sources})
target_include_directories(zarvel_engine
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/engine
    PRIVATE ${zarvel_engine_modules_folder}
    INTERFACE ${zarvel_juce_modules_folder})
target_link_libraries(zarvel_engine PUBLIC
    zarvel_engine_juce_headers
    juce::juce_recommended_warning_flags)
