# Read by cpack before it makes the package: adds the dependencies on the libraries that the
# programs open on first use (CPACK_QARLIN_OPENED_LIBRARIES, by file name), as dpkg-shlibdeps
# would state them from the shlibs file of the package that holds each library here.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(opened_depends)
foreach(soname IN LISTS CPACK_QARLIN_OPENED_LIBRARIES)
    # "libcurl.so.4" is the library "libcurl" of version 4 in shlibs files.
    if(NOT soname MATCHES "^(.+)\\.so\\.([0-9]+)$")
        message(FATAL_ERROR "not a library file name: ${soname}")
    endif()
    set(shlibs_key "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ")
    execute_process(COMMAND dpkg-query --search "*/${soname}" OUTPUT_VARIABLE owners RESULT_VARIABLE failed)
    string(REGEX MATCH "(^|\n)([^:\n]+):${architecture}: " owner "${owners}")
    if(failed OR NOT owner)
        message(FATAL_ERROR "no installed ${architecture} package holds ${soname}, which the programs open")
    endif()
    set(package ${CMAKE_MATCH_2})
    execute_process(COMMAND dpkg-query --control-show ${package}:${architecture} shlibs OUTPUT_VARIABLE shlibs
                    RESULT_VARIABLE failed)
    string(REGEX MATCH "(^|\n)${shlibs_key}([^\n]+)" line "${shlibs}")
    if(failed OR NOT line)
        message(FATAL_ERROR "the package ${package} states no dependency for ${soname} (its shlibs file)")
    endif()
    list(APPEND opened_depends "${CMAKE_MATCH_2}")
endforeach()
list(JOIN opened_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
