# Makes every warning in the project's own sources an error (KESTROVAN_WERROR,
# which CI turns on). Only the sources in the project's folders get -Werror:
# JUCE's module sources and the patched copies of them keep their command line,
# so that a CI build shares their compiled objects (ccache) with ordinary builds.
# Call it once every target exists.
#
#   kestrovan_warnings_as_errors()

function(kestrovan_collect_targets directory out_var)
    get_directory_property(targets DIRECTORY "${directory}" BUILDSYSTEM_TARGETS)
    get_directory_property(subdirectories DIRECTORY "${directory}" SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        kestrovan_collect_targets("${subdirectory}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${out_var} ${targets} PARENT_SCOPE)
endfunction()

function(kestrovan_warnings_as_errors)
    kestrovan_collect_targets("${CMAKE_SOURCE_DIR}" targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(source_dir ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        if(NOT sources)
            continue()
        endif()
        set(own_sources)
        foreach(source IN LISTS sources)
            if(NOT IS_ABSOLUTE "${source}")
                set(source "${source_dir}/${source}")
            endif()
            if(source MATCHES "\\.(c|cpp)$" AND source MATCHES "^${CMAKE_SOURCE_DIR}/"
               AND NOT source MATCHES "^${CMAKE_BINARY_DIR}/")
                list(APPEND own_sources "${source}")
            endif()
        endforeach()
        if(own_sources)
            set_property(SOURCE ${own_sources} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Werror)
        endif()
    endforeach()
endfunction()
