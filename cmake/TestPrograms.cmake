# zarvel_add_test_program(<target>
#     SOURCES <files...>          the program's tests
#     LINK <targets...>           zarvel_engine_dev or zarvel_plugin_dev, and what else it needs
#     [LABELS <labels...>]        CTest labels of every case (the target's name is always one)
#     [THREADED <patterns...>]    gtest filter patterns of the cases that start threads: they are
#                                 labelled "threaded" too, and the ThreadSanitizer run takes those
#     [TIMEOUT <seconds>]         per case (default 300)
#     [MAIN <file>]               a main of the program's own in place of tests/TestMain.cpp
#     [BATCH <files>]             test files per unity batch (default 5; UnityBuild.cmake)
#     [LAUNCHER <command...>])    runs the program through a command: for an editor test program
#                                 ${PROJECT_SOURCE_DIR}/tests/scripts/with_display.sh gives each
#                                 case a virtual display of its own (Xvfb) when none is set
#
# A GoogleTest program with tests/TestMain.cpp (every process in a temporary home of its own) and
# the allocation counter. CTest runs each case as a process of its own, so `ctest -j` runs them in
# parallel and -R, -E, -L pick them. Call it from the CMakeLists.txt of the folder that holds the
# program's sources.

include(GoogleTest)

set(zarvel_test_main ${CMAKE_CURRENT_LIST_DIR}/../tests/TestMain.cpp)
set(zarvel_test_helpers ${CMAKE_CURRENT_LIST_DIR}/../tests/AllocationCounter.cpp)

function(zarvel_add_test_program target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT;MAIN;BATCH" "SOURCES;LINK;LABELS;THREADED;LAUNCHER")
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 300)
    endif()
    if(NOT arg_MAIN)
        set(arg_MAIN ${zarvel_test_main})
    endif()

    # Each object file replaces operator new itself: from a static library it would not be linked.
    add_executable(${target} ${arg_SOURCES} ${arg_MAIN} ${zarvel_test_helpers})
    zarvel_own_code(${target})
    zarvel_unoptimised_test_program(${target})
    # The main and the allocation counter stay files of their own.
    if(NOT arg_BATCH)
        set(arg_BATCH 5)
    endif()
    zarvel_unity_batches(${target} ${arg_BATCH} ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE ${arg_LINK} GTest::gtest)
    if(arg_LAUNCHER)
        set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${arg_LAUNCHER})
    endif()

    # The cases are listed when CTest starts (not after every build), which also keeps a crashing
    # sanitizer build from failing the build itself.
    set(discovery NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT ${arg_TIMEOUT})
    set(labels ${target} ${arg_LABELS})
    if(arg_THREADED)
        list(JOIN arg_THREADED ":" threaded)
        gtest_discover_tests(${target} ${discovery} TEST_FILTER "${threaded}" TEST_LIST ${target}_threaded_cases)
        gtest_discover_tests(${target} ${discovery} TEST_FILTER "-${threaded}" TEST_LIST ${target}_other_cases)
        set(lists ${target}_threaded_cases ${target}_other_cases)
    else()
        gtest_discover_tests(${target} ${discovery} TEST_LIST ${target}_other_cases)
        set(lists ${target}_other_cases)
    endif()

    # Labels hold lists, which the discovery's PROPERTIES cannot carry: they are set by a script CTest
    # runs after the discovered cases are added.
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake")
    set(content "")
    foreach(list ${lists})
        set(these "${labels}")
        if(list STREQUAL "${target}_threaded_cases")
            string(APPEND these ";threaded")
        endif()
        string(APPEND content
            "if(${list})\n"
            "    set_tests_properties(\${${list}} PROPERTIES LABELS \"${these}\")\n"
            "endif()\n")
    endforeach()
    file(WRITE ${script} "${content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
