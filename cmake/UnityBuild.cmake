# The project's own sources are compiled in batches (unity builds): most of a file's compile time
# is reading JUCE's and GoogleTest's headers, which a batch reads once. JUCE's own module files are
# never batched (they are compiled one by one, as JUCE means them to be), nor are files that include
# Xlib's headers (its macros and names clash with JUCE's and ours) or set a JUCE option before
# JUCE's headers (in a batch an earlier file would have read them without it). A batch is one translation unit,
# so a name in an anonymous namespace must be unique across the files of a target.
#
#   -DZARVEL_UNITY_BUILD=OFF    compiles every file by itself (to find which file a fault is in)

option(ZARVEL_UNITY_BUILD "Compile the project's own sources in batches" ON)

# zarvel_unity_batches(<target> <files per batch> <files...>): the files, in their order, in
# batches of that size. Call it from the CMakeLists.txt whose target compiles the files.
function(zarvel_unity_batches target size)
    if(NOT ZARVEL_UNITY_BUILD)
        return()
    endif()

    set(batch 0)
    set(count 0)
    foreach(file ${ARGN})
        file(STRINGS ${file} alone REGEX "^#include <X11/|^#define JUCE_")
        if(alone)
            continue()
        endif()
        set_property(SOURCE ${file} PROPERTY UNITY_GROUP ${target}_${batch})
        math(EXPR count "${count} + 1")
        if(count EQUAL size)
            math(EXPR batch "${batch} + 1")
            set(count 0)
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)

    # GCC takes a batched file for a header and warns of every class whose base lies in an
    # anonymous namespace (each test fixture); compiled alone, the same file gives no warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()
