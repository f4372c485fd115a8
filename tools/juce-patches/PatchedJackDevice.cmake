# Both deliverables and the tests are built with a patched copy of JUCE's audio
# devices module. JUCE 7.0.5's JACK device changes its active channels on the
# message thread while JACK's thread reads them in every callback: when the device
# opens, and whenever a port is connected or disconnected (as a patchbay does
# while the program plays). jack-device.patch has both sides hold the lock the
# callback already takes. It also closes a client that JACK shut down (a server
# that stopped): JUCE left it open, which kept the JACK library's state of the dead
# server alive in the process, and a device opened once the server was back could
# abort inside the library (an assertion in jack_port_connected). JACK forbids
# closing a client in its shutdown callback, so it is closed on the message thread.
# Closing a client has the JACK library end its threads by asynchronous
# cancellation, wherever they are: one still in a JUCE callback was cut off halfway,
# or ended the program where the cancellation met a noexcept function ("terminate
# called without an active exception"). The callbacks hold cancellation off until
# they return.
# The copy is made and patched at configure time (ApplyJucePatch.cmake).
#
#   kestrovan_use_patched_jack_device()

include("${CMAKE_CURRENT_LIST_DIR}/ApplyJucePatch.cmake")

function(kestrovan_use_patched_jack_device)
    kestrovan_use_juce_module_with_patched_file(juce_audio_devices native/juce_linux_JackAudio.cpp
                                                "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/jack-device.patch")
endfunction()
