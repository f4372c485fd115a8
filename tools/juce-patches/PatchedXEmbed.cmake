# The test programs that host the VST3 plug-in are built with a patched copy of
# JUCE's juce_gui_extra module; the deliverables host no plug-ins and keep the
# module as it stands. JUCE 7.0.5's XEmbedComponent, as its VST3 host window uses
# it, posts a message that calls into the embedding when the plug-in's window
# changes size, and the message may come after the host deleted the window: a
# use-after-free that crashed a host test now and then on a loaded machine.
# xembed-resize.patch has the posted call check that the embedding's component
# is still there, and changes nothing else. The copy is made and patched at
# configure time (ApplyJucePatch.cmake).
#
# The target compiles the module's one source itself, so that its objects come
# before the shared-code library's when linking: the library's copy of the
# module is then never linked into it. Only that one file is compiled again.
#
#   kestrovan_use_patched_xembed(<test program target>)

include("${CMAKE_CURRENT_LIST_DIR}/ApplyJucePatch.cmake")

function(kestrovan_use_patched_xembed target)
    set(copy "${CMAKE_BINARY_DIR}/juce-gui-extra-host")
    kestrovan_copy_juce_module_with_patched_file(juce_gui_extra native/juce_linux_XEmbedComponent.cpp
        "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/xembed-resize.patch" "${copy}")

    target_sources(${target} PRIVATE "${copy}/juce_gui_extra/juce_gui_extra.cpp")
    # JUCE's warnings are JUCE's (QuietJuceSources.cmake).
    set_property(SOURCE "${copy}/juce_gui_extra/juce_gui_extra.cpp" APPEND PROPERTY COMPILE_OPTIONS -w)
endfunction()
