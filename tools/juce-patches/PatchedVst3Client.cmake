# The VST3 plug-in is built from a patched copy of JUCE's VST3 client (the wrapper
# and the bus-mapping header it includes), not from the installed module itself.
# JUCE 7.0.5's client, as Debian ships it:
#  - copies each input bus's channel map by value in every block: one allocation
#    per block on the host's audio thread (later JUCE releases read it by reference);
#  - hands the processor a blank buffer when a host's channel count differs from the
#    arrangement it agreed (Ardour 7 on a mono track: silence);
#  - trusts the size in the state's private-data trailer (a damaged project crashes
#    the host);
#  - copies a system-exclusive event of size -1 unchecked (heap corruption), and
#    allocates for every longer one: the plug-in reads none, so none reach it.
# vst3-client.patch mends these four, nothing else. The copy is made and patched at
# configure time (ApplyJucePatch.cmake).
#
#   kestrovan_use_patched_vst3_client(<plug-in target>)

include("${CMAKE_CURRENT_LIST_DIR}/ApplyJucePatch.cmake")

function(kestrovan_use_patched_vst3_client plugin_target)
    get_target_property(modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(patch_file "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/vst3-client.patch")
    set(copy "${CMAKE_BINARY_DIR}/juce-vst3-client")
    set(staging "${CMAKE_BINARY_DIR}/juce-vst3-client-staging")

    # The copied files, relative to the modules folder (the patch also has the
    # wrapper include the client's utility headers from the module itself).
    set(patched_files
        juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
        juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
        juce_audio_processors/format_types/juce_VST3Common.h)

    file(REMOVE_RECURSE "${staging}" "${copy}/juce_audio_plugin_client/utility")
    foreach(relative IN LISTS patched_files)
        if(NOT EXISTS "${modules}/${relative}")
            message(FATAL_ERROR "JUCE's VST3 client has no ${relative}: update tools/juce-patches for this JUCE")
        endif()
        # JUCE ships these with CRLF line ends; the patch is kept with LF.
        file(READ "${modules}/${relative}" content)
        string(REPLACE "\r\n" "\n" content "${content}")
        file(WRITE "${staging}/${relative}" "${content}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${modules}/${relative}")
    endforeach()
    kestrovan_apply_juce_patch("${patch_file}" "${staging}")

    # Only what changed is rewritten, so that configuring again rebuilds nothing.
    foreach(relative IN LISTS patched_files)
        get_filename_component(folder "${copy}/${relative}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(COPY_FILE "${staging}/${relative}" "${copy}/${relative}" ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE "${staging}")

    # The wrapper target compiles the patched client instead of the module's, and
    # finds the patched bus-mapping header before the module's.
    get_target_property(client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(FILTER client_sources EXCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
    list(APPEND client_sources "${copy}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${client_sources}")
    target_include_directories(${plugin_target}_VST3 BEFORE PRIVATE "${copy}")
endfunction()
