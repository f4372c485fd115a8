#!/usr/bin/python3
"""Writes the small seed corpus of every fuzz target into tools/fuzz/corpus.

The seeds are what the program itself writes (a host state, a preset, a MIDI
map, the settings files, the standalone's properties file) plus the inputs that
once took JUCE's own XML reader out of its buffer or into an endless loop.
Deterministic: running it again gives the same files.
"""

import base64
import pathlib
import struct

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"

PARAMETERS = [
    ("input-gain", "0.0"), ("output-gain", "-3.5"), ("gate-threshold", "-100.0"), ("input-transpose", "0.0"),
    ("mono-input", "1.0"), ("stomp-on", "1.0"), ("kestrovan-boost", "0.0"), ("kestrovan-gain", "5.0"),
    ("kestrovan-low", "5.0"), ("kestrovan-mid", "5.0"), ("kestrovan-high", "5.0"), ("kestrovan-volume", "5.0"),
    ("power-amp-on", "1.0"), ("power-amp-presence", "5.0"), ("power-amp-resonance", "5.0"), ("cab-on", "1.0"),
    ("cab-mix", "0.5"), ("tunerPitch", "440.0"),
]

PRESET_EXCLUDED = {"mono-input", "gate-threshold", "input-gain", "input-transpose"}

# Inputs that took JUCE's reader out of its buffer, into a loop or to a null pointer.
HOSTILE = {
    "invalid-byte-after-tag": b"<R>\xff",
    "empty-processing-instruction": b"<a><??>b",
    "cut-off-nested": b'<PROPERTIES><VALUE name="f"><D>p<E><E></',
    "unterminated-attribute": b'<Kestrovan a="1',
    "unterminated-entity": b"<Kestrovan>&am",
}


def container(text: bytes) -> bytes:
    """JUCE's binary XML container: magic, text length, text, a zero byte."""
    return struct.pack("<II", 0x21324356, len(text)) + text + b"\0"


def state(preset_name: str, host: bool) -> bytes:
    attributes = f'PresetName="{preset_name}"'
    if host:
        attributes += ' lastUIWidth="1250" lastUIHeight="1000" presetWasModified="0" first-load-pro-tools="1"'
    params = "".join(f'<PARAM id="{pid}" value="{value}"/>' for pid, value in PARAMETERS
                     if host or pid not in PRESET_EXCLUDED)
    return f"<PARAMETERS {attributes}>{params}</PARAMETERS>".encode()


def private_section() -> bytes:
    """JUCE's value tree "JUCEPrivateData" holding Bypass = false, as its client writes it."""
    return b"JUCEPrivateData\0" + b"\x01\x01" + b"Bypass\0" + b"\x01\x01\x03" + b"\x00"


def trailer(section: bytes, size=None) -> bytes:
    """The private-data trailer JUCE's VST3 client appends to the plug-in's state."""
    return struct.pack("<q", 0) + section + struct.pack("<Q", len(section) if size is None else size) + b"JUCEPrivateData"


def midi(*messages) -> bytes:
    return b"".join(bytes([len(message), 16 * index]) + bytes(message) for index, message in enumerate(messages))


def declared(text: str) -> bytes:
    return ('<?xml version="1.0" encoding="UTF-8"?>\n\n' + text + "\n").encode()


def seeds():
    yield "state-blob", "host-state", container(state("Clean", True))
    yield "state-blob", "preset-state", container(state("Riff: Lead", False))
    yield "state-blob", "empty-state", container(b"<PARAMETERS/>")
    yield "preset-file", "preset", container(state("Fuzzed", False))
    yield "preset-file", "other-stored-name", container(state("Verse: clean", False))
    yield "preset-file", "stored-name-leaving-the-folder", container(state("../../Escape", False))
    yield "midi-map", "empty-map", declared("<Kestrovan_MidiMap/>")
    yield "midi-map", "mappings", declared(
        '<Kestrovan_MidiMap input-gain="C7" cab-on="" stomp-on="C64_127" set_preset_Riff:Lead="P1" '
        'escaped.set_preset_My.20Tone.21="P2" switch_preset_next="C20_127" cab-mix_value_5="C21"/>')
    yield "settings-file", "product-settings", declared('<Kestrovan last_update_news_checked="3"/>')
    yield "settings-file", "global-settings", declared(
        '<Data last_news_checked="12" group_DorvoSeries_last_product_news_checked="2"/>')
    filter_state = f"{len(container(state('Clean', True)))}." + base64.b64encode(container(state("Clean", True))).decode()
    yield "standalone-settings", "properties", declared(
        '<PROPERTIES>\n'
        '  <VALUE name="audioSetup">\n'
        '    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"'
        ' audioDeviceRate="48000.0" audioDeviceInChans="1" audioDeviceOutChans="11">\n'
        '      <MIDIINPUT identifier="midi-in-1"/>\n'
        '    </DEVICESETUP>\n'
        '  </VALUE>\n'
        '  <VALUE name="filterState" val="' + filter_state + '"/>\n'
        '  <VALUE name="lastStateFile" val="/home/user/Documents/Lead &amp; Rhythm.state"/>\n'
        '  <VALUE name="shouldMuteInput" val="0"/>\n'
        '  <VALUE name="windowX" val="200"/>\n'
        '  <VALUE name="windowY" val="150"/>\n'
        '</PROPERTIES>')

    # Names separated by "/": presets, a killed save's leftover, names XML
    # cannot hold, and names that are not valid UTF-8 (the overlong NUL that
    # once overran JUCE's string buffer, a surrogate, a stray byte).
    yield "folder-listing", "presets", b"Clean.xml/Riff: Lead.xml/L\xc3\xa4d.xml/notes.txt/.hidden.xml"
    yield "folder-listing", "killed-save", b"Lead.xml/.kestrovan-abcdefghijkl.saving/.kestrovan-short.saving"
    yield "folder-listing", "not-utf-8", (b"\xc0\x80" + b"A" * 240 + b".xml/\xed\xa0\x80.xml/end\xff.xml/"
                                          b"\xf4\x90\x80\x80.xml/Good.xml")
    yield "folder-listing", "not-for-xml", b"a\x01b.xml/a\xef\xbf\xbe.xml/~home.xml/\xe2\x80\xae.xml"
    # The component state a VST3 host stores: the plug-in's state, then JUCE's
    # private-data trailer (an 8-byte zero, the bypass switch, its size, the name).
    plugin_state = container(state("Clean", True))
    yield "vst3-state", "component-state", plugin_state + trailer(private_section())
    yield "vst3-state", "without-trailer", plugin_state
    yield "vst3-state", "impossible-trailer-size", trailer(b"", size=0xFFFFFF00)
    yield "vst3-state", "trailer-size-of-everything", plugin_state + trailer(b"", size=len(plugin_state) + 31)
    # A private section that claims 2^31 - 1 properties in a few bytes: JUCE's
    # reader would loop over every one of them.
    yield "vst3-state", "private-data-claiming-billions", plugin_state + trailer(b"JUCEPrivateData\0" + b"\x04\xff\xff\xff\x7f")

    # Raw MIDI as a host plays it: messages of (length, sample offset, bytes).
    yield "vst3-midi", "notes-and-controllers", midi([0x90, 60, 100], [0xB0, 7, 127], [0xB0, 64, 0], [0x80, 60, 0])
    yield "vst3-midi", "program-change", midi([0xC0, 3])
    yield "vst3-midi", "one-byte-system-exclusive", midi([0xF0])
    yield "vst3-midi", "system-exclusive", midi([0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7], [0xF0, 0x43, 0x10])
    yield "vst3-midi", "running-status-and-realtime", midi([0x90, 60], [62, 64], [0xF8], [0xFE], [0xFF])

    for target in ("state-blob", "preset-file"):
        for name, text in HOSTILE.items():
            yield target, "hostile-" + name, container(text)
    for target in ("midi-map", "settings-file", "standalone-settings"):
        for name, text in HOSTILE.items():
            yield target, "hostile-" + name, text


def main():
    for target, name, content in seeds():
        folder = CORPUS / target
        folder.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(content)


if __name__ == "__main__":
    main()
