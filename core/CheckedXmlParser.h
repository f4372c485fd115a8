#pragma once

#include <juce_core/juce_core.h>

/** The one way the program reads XML: every file, state blob and stored value
    comes from outside, and JUCE's own XML reader runs out of its buffer, loops
    for ever or overflows the stack on malformed input. So the text is checked
    first (valid UTF-8 without NUL bytes, at most maximumTextBytes) and then
    parsed by expat, a strict, well-kept parser, with limits on nesting and
    attributes; the JUCE element tree is built from expat's result. Document
    type declarations and processing instructions are refused: none of the
    program's files has them, and they are where parsers go wrong.

    Use parse where the program wants the elements, and check where JUCE reads
    the text itself afterwards (its properties-file loader): check accepts
    exactly what parse accepts. */
class CheckedXmlParser
{
public:
    static constexpr size_t maximumTextBytes = 1024 * 1024;
    static constexpr int maximumDepth = 32;
    /** Far above what any of the program's files holds; they bound the time a
        hostile document can take (JUCE keeps every element and attribute name
        in one sorted pool, and looks attributes up one by one). */
    static constexpr int maximumElements = 16384;
    static constexpr int maximumAttributes = 16384;

    struct Parsed
    {
        std::unique_ptr<juce::XmlElement> element;   // the document element, or nullptr
        juce::Result result = juce::Result::ok();    // why there is none
    };

    static Parsed parse (const void* utf8, size_t numBytes);
    static Parsed parse (const juce::String& text);
    /** Reads the file (never more than maximumTextBytes) and parses it. */
    static Parsed parseFile (const juce::File& file);

    /** Ok exactly when parse would give an element. */
    static juce::Result check (const void* utf8, size_t numBytes);
    static juce::Result checkFile (const juce::File& file);

    /** True when JUCE's XML writer can write the text into a document that this
        check then accepts: XML has no way to hold most C0 control characters
        (not even as a character reference), nor U+FFFE and U+FFFF. */
    static bool canHoldText (const juce::String& text);

    /** True for UTF-8 that a strict decoder takes: no overlong forms, no
        surrogates, nothing above U+10FFFF, no truncated sequence. */
    static bool isValidUtf8 (const void* data, size_t numBytes) noexcept;

private:
    static Parsed run (const void* utf8, size_t numBytes, bool buildElements);

    CheckedXmlParser() = delete;
};
