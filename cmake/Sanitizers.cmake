# Sanitizer and fuzzer builds, each in a build folder of its own:
#
#   -DZARVEL_SANITIZE=address,undefined   AddressSanitizer and UndefinedBehaviorSanitizer
#   -DZARVEL_SANITIZE=thread              ThreadSanitizer
#   -DZARVEL_FUZZERS=ON                   libFuzzer programs (clang; tests/fuzz/run_state_fuzzer.sh)
#
# Every file takes the memory and thread sanitizers; the undefined-behaviour sanitizer is for our
# own files only (zarvel_own_code): on JUCE's large module files it costs more build time than all
# the rest of a sanitizer build, for faults we could not mend there.

set(ZARVEL_SANITIZE "" CACHE STRING "Sanitizers: empty, address,undefined or thread")
option(ZARVEL_FUZZERS "Build the coverage-guided fuzzers (clang; a build folder of their own)" OFF)

set(zarvel_own_compile_options "")
if(ZARVEL_SANITIZE)
    string(REPLACE "," ";" zarvel_sanitizers "${ZARVEL_SANITIZE}")
    set(zarvel_every_file_sanitizers ${zarvel_sanitizers})
    list(REMOVE_ITEM zarvel_every_file_sanitizers undefined)
    if(zarvel_every_file_sanitizers)
        list(JOIN zarvel_every_file_sanitizers "," zarvel_joined)
        add_compile_options(-fsanitize=${zarvel_joined})
    endif()
    if("undefined" IN_LIST zarvel_sanitizers)
        set(zarvel_own_compile_options -fsanitize=undefined)
    endif()
    add_compile_options(-fno-omit-frame-pointer -g1)
    add_link_options(-fsanitize=${ZARVEL_SANITIZE})
endif()

# Marks a target's files as ours for the undefined-behaviour sanitizer. The option is the target's,
# not the files', so that its files can still be compiled in batches (UnityBuild.cmake): JUCE's
# module files a target compiles with ours take it off again.
function(zarvel_own_code target)
    if(zarvel_own_compile_options)
        target_compile_options(${target} PRIVATE ${zarvel_own_compile_options})
        get_target_property(modules juce::juce_core INTERFACE_JUCE_MODULE_PATH)
        file(GLOB module_files ${modules}/*/*.cpp)
        list(GET module_files 0 first)
        get_property(options SOURCE ${first} TARGET_DIRECTORY ${target} PROPERTY COMPILE_OPTIONS)
        if(NOT "-fno-sanitize=undefined" IN_LIST options)
            set_property(SOURCE ${module_files} TARGET_DIRECTORY ${target}
                APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=undefined)
        endif()
    endif()
endfunction()

# The same for files that cannot be batched, as a property of the files. Call it from the
# CMakeLists.txt whose targets compile the files: source properties are seen in their own directory
# only.
function(zarvel_own_sources)
    if(zarvel_own_compile_options)
        set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS ${zarvel_own_compile_options})
    endif()
endfunction()

# Test programs in a sanitizer build are compiled without optimisation: instrumenting the JUCE code
# they instantiate at -O1 takes more than twice as long, and their own code is not what the
# sanitizers are there to find faults in at speed. The same holds for the host tests' own copy of
# JUCE's hosting module; the plug-in's copy of the modules, which every program links, keeps -O1.
function(zarvel_unoptimised_test_program target)
    if(ZARVEL_SANITIZE)
        target_compile_options(${target} PRIVATE -O0)
    endif()
endfunction()

# libFuzzer needs every function it explores instrumented, JUCE's included, so the whole build
# takes its flags; only the fuzzer programs link its driver.
if(ZARVEL_FUZZERS AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(WARNING "ZARVEL_FUZZERS needs clang (-DCMAKE_CXX_COMPILER=clang++): no fuzzers are built")
    set(ZARVEL_FUZZERS OFF)
endif()

if(ZARVEL_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer -g1)
    add_link_options(-fsanitize=address)
endif()
