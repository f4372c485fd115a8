# Both deliverables and the tests are built with a patched copy of JUCE's audio
# devices module. JUCE 7.0.5's JACK device changes its active channels on the
# message thread while JACK's thread reads them in every callback: when the device
# opens, and whenever a port is connected or disconnected (as a patchbay does
# while the program plays). jack-device.patch has both sides hold the lock the
# callback already takes, and changes nothing else. The copy is made and patched
# at configure time (ApplyJucePatch.cmake).
#
#   kestrovan_use_patched_jack_device()

include("${CMAKE_CURRENT_LIST_DIR}/ApplyJucePatch.cmake")

function(kestrovan_use_patched_jack_device)
    get_target_property(modules juce::juce_audio_devices INTERFACE_JUCE_MODULE_PATH)
    set(module "${modules}/juce_audio_devices")
    set(patch_file "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/jack-device.patch")
    set(copy "${CMAKE_BINARY_DIR}/juce-audio-devices")
    set(staging "${CMAKE_BINARY_DIR}/juce-audio-devices-staging")
    set(patched_file juce_audio_devices/native/juce_linux_JackAudio.cpp)

    if(NOT EXISTS "${modules}/${patched_file}")
        message(FATAL_ERROR "JUCE's audio devices module has no ${patched_file}: update tools/juce-patches for this JUCE")
    endif()

    # The module's other files are copied as they are (an unchanged file is not
    # copied again), so that the module's own includes find the patched file.
    file(COPY "${module}" DESTINATION "${copy}" PATTERN "juce_linux_JackAudio.cpp" EXCLUDE)

    # JUCE ships its files with CRLF line ends; the patch is kept with LF.
    file(REMOVE_RECURSE "${staging}")
    file(READ "${modules}/${patched_file}" content)
    string(REPLACE "\r\n" "\n" content "${content}")
    file(WRITE "${staging}/${patched_file}" "${content}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${modules}/${patched_file}")
    kestrovan_apply_juce_patch("${patch_file}" "${staging}")
    file(COPY_FILE "${staging}/${patched_file}" "${copy}/${patched_file}" ONLY_IF_DIFFERENT)
    file(REMOVE_RECURSE "${staging}")

    get_target_property(sources juce_audio_devices INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${module}/" "${copy}/juce_audio_devices/")
    set_property(TARGET juce_audio_devices PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()
