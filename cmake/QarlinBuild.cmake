# Shared build settings: one INTERFACE target with the language level, warnings and Qt's
# strictness defines, plus helpers that every folder uses to register its targets.

add_library(qarlin_build_flags INTERFACE)
target_compile_features(qarlin_build_flags INTERFACE cxx_std_20)
target_compile_options(qarlin_build_flags INTERFACE -Wall -Wextra -Wpedantic -Wold-style-cast)
if(QARLIN_WERROR)
    target_compile_options(qarlin_build_flags INTERFACE -Werror)
endif()
target_compile_definitions(qarlin_build_flags INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CONTEXTLESS_CONNECT QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS)

if(QARLIN_SANITIZE)
    # Line tables (-g1) are all a sanitizer's report needs, and cost less to build than full
    # debug information (5-12 % of a compile here).
    add_compile_options(-fsanitize=${QARLIN_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all -g1)
    add_link_options(-fsanitize=${QARLIN_SANITIZE})
    if(QARLIN_SANITIZE MATCHES "thread")
        # Every program that links the flags gets the suppressions of Qt's event queue.
        target_sources(qarlin_build_flags INTERFACE
            $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_CURRENT_LIST_DIR}/TsanQtSuppressions.cpp>)
    endif()
endif()
if(QARLIN_FUZZ)
    # Every library of a fuzz build carries coverage instrumentation; only fuzz targets link the driver.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Adds every direct child folder of DIR that has a CMakeLists.txt, in name order, so a new
# module folder needs no edit in its parent (CONFIGURE_DEPENDS: a folder added later is picked up
# by the next build without a manual re-run of cmake). Folders named after EXCLUDE are left out.
function(qarlin_add_child_directories dir)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB child_lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*/CMakeLists.txt)
    list(SORT child_lists)
    foreach(child_list IN LISTS child_lists)
        get_filename_component(child ${child_list} DIRECTORY)
        if(NOT child IN_LIST ARG_EXCLUDE)
            add_subdirectory(${dir}/${child})
        endif()
    endforeach()
endfunction()

# Precompiled headers: the Qt, standard and GoogleTest headers that nearly every file of a target
# includes, parsed once per target instead of once per file (about a third of a test file's
# compile). Families: CORE always; WIDGETS for Qt Widgets code; TESTS for GoogleTest (QTest stays
# out: its header tests macros that differ per test program, which would make a shared header
# invalid). -DQARLIN_PRECOMPILED_HEADERS=OFF builds without them, which shows a missing include.
option(QARLIN_PRECOMPILED_HEADERS "Precompile the common Qt and test headers per target" ON)
set(qarlin_pch_CORE <QByteArray> <QDateTime> <QDir> <QFile> <QHash> <QList> <QObject> <QString>
    <QStringList> <QTimeZone> <QVariant> <algorithm> <functional> <memory> <optional> <string> <vector>)
set(qarlin_pch_WIDGETS <QApplication> <QPainter> <QWidget>)
set(qarlin_pch_TESTS <gtest/gtest.h> <gmock/gmock.h>)
function(qarlin_precompile_headers target)
    if(NOT QARLIN_PRECOMPILED_HEADERS)
        return()
    endif()
    set(headers ${qarlin_pch_CORE})
    foreach(family IN LISTS ARGN)
        list(APPEND headers ${qarlin_pch_${family}})
    endforeach()
    foreach(header IN LISTS headers)
        target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
endfunction()

# Aggregate targets for the builds that run only part of the tree: `qarlin_threaded_tests` (the
# test programs labelled "threaded", what the ThreadSanitizer run executes) and `qarlin_fuzzers`.
# Called once at the end of the top-level list, when every target has been declared.
function(qarlin_add_aggregate_targets)
    get_property(threaded GLOBAL PROPERTY QARLIN_THREADED_TEST_TARGETS)
    if(threaded)
        add_custom_target(qarlin_threaded_tests DEPENDS ${threaded})
    endif()
    get_property(fuzzers GLOBAL PROPERTY QARLIN_FUZZ_TARGETS)
    if(fuzzers)
        add_custom_target(qarlin_fuzzers DEPENDS ${fuzzers})
    endif()
endfunction()

# qarlin_add_test(NAME SOURCES... [LIBS ...] [LABELS ...] [MAIN core|gui])
# A GoogleTest executable linked with the test support library, registered with ctest.
# MAIN core runs the tests inside a QCoreApplication, MAIN gui inside a QApplication.
# The label "threaded" puts its cases into the ThreadSanitizer run as well.
function(qarlin_add_test name)
    cmake_parse_arguments(ARG "" "MAIN" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
    if(ARG_MAIN STREQUAL "core")
        set(main qarlin_test_main_core)
    elseif(ARG_MAIN STREQUAL "gui")
        set(main qarlin_test_main_gui)
    else()
        set(main GTest::gtest_main)
    endif()
    # The download and archive engines linked in rather than opened as a module.
    target_link_libraries(${name} PRIVATE qarlin_test_support ${ARG_LIBS} GTest::gtest GTest::gmock ${main}
                          qarlin_transfer_linked qarlin_build_flags)
    # Test code is compiled without optimisation in every build type: the code under test keeps
    # its build type's level, and a test file's compile is 40 % shorter at -O0.
    target_compile_options(${name} PRIVATE -O0)
    # One precompiled header per family of tests (tests/support), shared: most test programs have
    # a few files, too few to pay for a header of their own.
    if(QARLIN_PRECOMPILED_HEADERS)
        if(ARG_MAIN STREQUAL "gui")
            target_precompile_headers(${name} REUSE_FROM qarlin_test_pch_gui)
        else()
            target_precompile_headers(${name} REUSE_FROM qarlin_test_pch_core)
        endif()
    endif()
    if("threaded" IN_LIST ARG_LABELS)
        set_property(GLOBAL APPEND PROPERTY QARLIN_THREADED_TEST_TARGETS ${name})
    endif()
    include(GoogleTest)
    set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(ARG_LABELS)
        list(APPEND properties LABELS "${ARG_LABELS}")
    endif()
    gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES ${properties} DISCOVERY_TIMEOUT 60)
endfunction()

# qarlin_add_fuzzer(NAME SOURCES... [LIBS ...]): a libFuzzer target; its seed corpus is the folder
# "corpus" beside its CMakeLists.txt.
function(qarlin_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} qarlin_transfer_linked qarlin_build_flags)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY QARLIN_FUZZ_TARGETS ${name})
    file(APPEND ${PROJECT_BINARY_DIR}/fuzzers.txt "${CMAKE_CURRENT_BINARY_DIR}/${name} ${CMAKE_CURRENT_SOURCE_DIR}/corpus\n")
endfunction()

# qarlin_install_gzipped(TARGET DESTINATION FILES...): files of the current binary folder (the
# configured manual pages, the changelog) compressed as man and Debian expect them (gzip -9
# without name and time stamp, so a rebuild gives the same bytes), built with everything by
# TARGET and installed into DESTINATION.
function(qarlin_install_gzipped target destination)
    set(compressed)
    foreach(file IN LISTS ARGN)
        add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9 -n -k -f ${file} DEPENDS ${file} VERBATIM)
        list(APPEND compressed ${file}.gz)
    endforeach()
    add_custom_target(${target} ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${destination})
endfunction()
