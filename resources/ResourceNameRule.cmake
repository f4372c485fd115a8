# The name an embedded file gets: every " " and "." becomes "_", every other
# character that is not an ASCII letter, digit or "_" is dropped, and a name that
# would start with a digit gets "_" in front ("icon_start recording.png" gives
# icon_start_recording_png, "Lato-Bold.ttf" gives LatoBold_ttf).
function(kestrovan_resource_name out_var file_name)
    string(REPLACE " " "_" _name "${file_name}")
    string(REPLACE "." "_" _name "${_name}")
    string(REGEX REPLACE "[^A-Za-z0-9_]" "" _name "${_name}")
    if(_name MATCHES "^[0-9]")
        set(_name "_${_name}")
    endif()
    set(${out_var} "${_name}" PARENT_SCOPE)
endfunction()
