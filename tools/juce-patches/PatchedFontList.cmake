# Both deliverables and the tests are built with a patched copy of JUCE's graphics
# module. JUCE 7.0.5's Linux font list reads every font file in the system's font
# folders when it is made, and it is made by the first typeface a process makes,
# even one made from memory: the editor's embedded fonts paid for a scan they never
# use (100-200 ms at the first opening of a window). font-list.patch has the list
# read the folders when a face is first looked up or listed instead, and changes
# nothing else. The copy is made and patched at configure time (ApplyJucePatch.cmake).
#
#   kestrovan_use_patched_font_list()

include("${CMAKE_CURRENT_LIST_DIR}/ApplyJucePatch.cmake")

function(kestrovan_use_patched_font_list)
    get_target_property(modules juce::juce_graphics INTERFACE_JUCE_MODULE_PATH)
    set(module "${modules}/juce_graphics")
    set(patch_file "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/font-list.patch")
    set(copy "${CMAKE_BINARY_DIR}/juce-graphics")
    set(staging "${CMAKE_BINARY_DIR}/juce-graphics-staging")
    set(patched_file juce_graphics/native/juce_freetype_Fonts.cpp)

    if(NOT EXISTS "${modules}/${patched_file}")
        message(FATAL_ERROR "JUCE's graphics module has no ${patched_file}: update tools/juce-patches for this JUCE")
    endif()

    # The module's other files are copied as they are (an unchanged file is not
    # copied again), so that the module's own includes find the patched file.
    file(COPY "${module}" DESTINATION "${copy}" PATTERN "juce_freetype_Fonts.cpp" EXCLUDE)

    # JUCE ships its files with CRLF line ends; the patch is kept with LF.
    file(REMOVE_RECURSE "${staging}")
    file(READ "${modules}/${patched_file}" content)
    string(REPLACE "\r\n" "\n" content "${content}")
    file(WRITE "${staging}/${patched_file}" "${content}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${modules}/${patched_file}")
    kestrovan_apply_juce_patch("${patch_file}" "${staging}")
    file(COPY_FILE "${staging}/${patched_file}" "${copy}/${patched_file}" ONLY_IF_DIFFERENT)
    file(REMOVE_RECURSE "${staging}")

    get_target_property(sources juce_graphics INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${module}/" "${copy}/juce_graphics/")
    set_property(TARGET juce_graphics PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()
