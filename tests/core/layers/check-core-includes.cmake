# cmake -DCORE_DIR=<folder> -P check-core-includes.cmake
#
# The core's folders form layers; a file includes headers of its own folder or of a lower layer,
# never of a higher one or of a sibling on its layer, and nothing outside the core:
#
#   platform  <  schedule  <  booking, update, xmltv
#
# (booking, update and xmltv share the top layer and know nothing of each other). A folder that
# is not in the table below is an error too, so a new folder gets its place on purpose.
# Every offending line is listed as <folder>/<file>:<line>: <reason>; any of them fails the run.

set(layer_platform 0)
set(layer_schedule 1)
set(layer_booking 2)
set(layer_update 2)
set(layer_xmltv 2)

if(NOT IS_DIRECTORY "${CORE_DIR}")
    message(FATAL_ERROR "CORE_DIR (${CORE_DIR}) is no folder")
endif()

file(GLOB_RECURSE sources RELATIVE "${CORE_DIR}" "${CORE_DIR}/*.h" "${CORE_DIR}/*.cpp")
list(SORT sources)
set(violations "")
foreach(source IN LISTS sources)
    string(REGEX MATCH "^[^/]+" folder "${source}")
    if(NOT DEFINED layer_${folder})
        string(APPEND violations "${source}: folder \"${folder}\" has no layer\n")
        continue()
    endif()
    file(STRINGS "${CORE_DIR}/${source}" lines)
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
            continue()
        endif()
        set(target "${CMAKE_MATCH_1}")
        if(NOT target MATCHES "^core/([^/]+)/")
            string(APPEND violations "${source}:${number}: includes \"${target}\" from outside the core's folders\n")
            continue()
        endif()
        set(to "${CMAKE_MATCH_1}")
        if(to STREQUAL folder)
            continue()
        endif()
        if(NOT DEFINED layer_${to})
            string(APPEND violations "${source}:${number}: includes \"${target}\" from a folder without a layer\n")
        elseif(NOT layer_${to} LESS layer_${folder})
            string(APPEND violations "${source}:${number}: includes \"${target}\" from ${to}, not below ${folder}\n")
        endif()
    endforeach()
endforeach()

if(violations)
    # Printed as they stand: FATAL_ERROR would reflow the lines.
    message(NOTICE "Core includes that do not point down:\n${violations}")
    message(FATAL_ERROR "the core's include layering is broken")
endif()
list(LENGTH sources checked)
message(STATUS "core includes point down (${checked} files)")
