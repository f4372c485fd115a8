# Builds JUCE's module sources (and the patched copies of some of them) without
# warnings, in every target that compiles them: the warnings of JUCE's own code
# are not the project's, and must not fail a build with KESTROVAN_WERROR. The
# project's own sources keep every warning. Call it once every target exists.
#
#   kestrovan_quiet_juce_sources()

function(kestrovan_quiet_juce_sources)
    get_directory_property(targets DIRECTORY "${CMAKE_SOURCE_DIR}" BUILDSYSTEM_TARGETS)
    set(juce_sources)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" AND target MATCHES "^juce_")
            get_target_property(sources ${target} INTERFACE_SOURCES)
            if(sources)
                list(APPEND juce_sources ${sources})
            endif()
        endif()
    endforeach()
    list(FILTER juce_sources INCLUDE REGEX "\\.(c|cpp|mm)$")
    list(REMOVE_DUPLICATES juce_sources)

    # The targets that compile them: the shared-code library, the plug-in
    # wrappers, and the programs that build a patched module copy of their own.
    set(compiling_targets)
    foreach(target IN ITEMS Kestrovan Kestrovan_VST3 Kestrovan_Standalone kestrovan_host_tests)
        if(TARGET ${target})
            list(APPEND compiling_targets ${target})
        endif()
    endforeach()
    set_property(SOURCE ${juce_sources} TARGET_DIRECTORY ${compiling_targets} APPEND PROPERTY COMPILE_OPTIONS -w)
endfunction()
