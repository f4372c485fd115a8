/*
 * Checks and parses XML text in stages. The raw bytes are checked first for size, NUL bytes and
 * strict UTF-8, then expat makes one pass driven by TreeBuilder. TreeBuilder enforces the depth,
 * element and attribute limits, refuses document type declarations and processing instructions,
 * and, when asked, builds a juce::XmlElement tree as each element closes. parse and check share
 * run and differ only in whether elements are built, so both accept the same inputs. The file
 * variants first read through BoundedFileReader under the same size cap.
 */
#include "CheckedXmlParser.h"

#include "BoundedFileReader.h"

#include <expat.h>

#include <cstring>
#include <new>
#include <vector>

namespace
{
    /** Follows expat through the document: counts what the limits bound and,
        when asked, builds the JUCE elements as they close. */
    class TreeBuilder
    {
    public:
        // Registers this object as expat's user data, so it must stay at this address while the
        // parser runs.
        TreeBuilder (XML_Parser p, bool build) : parser (p), buildElements (build)
        {
            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetCharacterDataHandler (parser, characterData);
            XML_SetStartDoctypeDeclHandler (parser, startDoctype);
            XML_SetProcessingInstructionHandler (parser, processingInstruction);
        }

        // An empty failure means no problem so far; stop keeps only the first reason.
        bool hasFailed() const { return failure.isNotEmpty(); }
        const juce::String& getFailure() const { return failure; }
        std::unique_ptr<juce::XmlElement> takeRoot() { return std::move (root); }

    private:
        // One per open element. Children are collected here and attached in one pass when the
        // element closes.
        struct Frame
        {
            std::unique_ptr<juce::XmlElement> element;
            std::vector<std::unique_ptr<juce::XmlElement>> children; // in document order
            std::string text;                                        // character data not yet placed
        };

        static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

        // After the first failure later reasons are dropped. The column gets +1 because expat
        // counts columns from zero. XML_StopParser makes XML_Parse return an error, but run
        // reports this reason first.
        void stop (const juce::String& reason)
        {
            if (hasFailed())
                return;

            failure = reason + " (line " + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser))
                    + ", column " + juce::String ((juce::int64) XML_GetCurrentColumnNumber (parser) + 1) + ").";
            XML_StopParser (parser, XML_FALSE);
        }

        /** Text between child elements becomes a text element, as JUCE's reader
            makes it, unless it is only white space. */
        void placeText (Frame& frame)
        {
            // expat can deliver one run of text in several calls, so text is gathered and placed
            // only when a child opens or the element closes. Example: in "<a> <b/>x</a>" the space
            // is dropped and "x" becomes a text element after b.
            if (frame.text.empty())
                return;

            const auto text = juce::String::fromUTF8 (frame.text.data(), (int) frame.text.size());
            frame.text.clear();

            if (buildElements && text.containsNonWhitespaceChars())
                frame.children.push_back (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (text)));
        }

        void open (const XML_Char* name, const XML_Char** attributes)
        {
            // frames holds the open ancestors, so with a limit of 32 the 33rd nested opening stops
            // the parse.
            if ((int) frames.size() >= CheckedXmlParser::maximumDepth)
                return stop ("Elements are nested deeper than " + juce::String (CheckedXmlParser::maximumDepth) + " levels");

            // Counted over the whole document, also when only checking.
            if (++elementCount > CheckedXmlParser::maximumElements)
                return stop ("There are more than " + juce::String (CheckedXmlParser::maximumElements) + " elements");

            if (! frames.empty())
                placeText (frames.back());

            Frame frame;
            if (buildElements)
                frame.element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

            // expat passes a null-terminated array of name/value pairs.
            for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
            {
                // A document-wide count, not a per-element one.
                if (++attributeCount > CheckedXmlParser::maximumAttributes)
                    return stop ("There are more than " + juce::String (CheckedXmlParser::maximumAttributes) + " attributes");

                // expat has refused duplicate names already: each set adds one attribute.
                if (buildElements)
                    frame.element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attribute[0])),
                                                 juce::String::fromUTF8 (attribute[1]));
            }

            // An opening that stopped returned before this push, so no frame exists for it.
            frames.push_back (std::move (frame));
        }

        void close()
        {
            if (frames.empty())
                return;

            // Moved out before pop_back, which would destroy it.
            auto frame = std::move (frames.back());
            frames.pop_back();
            placeText (frame);

            if (! buildElements)
                return;

            // Prepending from the last child keeps the whole build linear.
            for (auto child = frame.children.rbegin(); child != frame.children.rend(); ++child)
                frame.element->prependChildElement (child->release());

            // The outermost element becomes the root; any other element joins its parent's
            // children in document order.
            if (frames.empty())
                root = std::move (frame.element);
            else
                frames.back().children.push_back (std::move (frame.element));
        }

        // Every handler's work runs through here, so nothing happens once a failure is recorded.
        template <typename Work>
        void guarded (Work&& work)
        {
            if (hasFailed())
                return;

            // Nothing may leave a callback through expat's C frames.
            try { work(); }
            catch (const std::bad_alloc&) { stop ("Not enough memory"); }
            catch (...) { stop ("Unexpected error"); }
        }

        static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            auto& builder = of (userData);
            builder.guarded ([&] { builder.open (name, attributes); });
        }

        static void XMLCALL endElement (void* userData, const XML_Char*)
        {
            auto& builder = of (userData);
            builder.guarded ([&] { builder.close(); });
        }

        static void XMLCALL characterData (void* userData, const XML_Char* text, int length)
        {
            auto& builder = of (userData);
            builder.guarded ([&]
            {
                if (! builder.frames.empty())
                    builder.frames.back().text.append (text, (size_t) length);
            });
        }

        // Refused as soon as expat reports one; no declaration content is looked at.
        static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            of (userData).stop ("Document type declarations are not accepted");
        }

        static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
        {
            of (userData).stop ("Processing instructions are not accepted");
        }

        XML_Parser parser;
        const bool buildElements;
        std::vector<Frame> frames;
        std::unique_ptr<juce::XmlElement> root;
        // Running totals checked against the limits in open.
        int elementCount = 0;
        int attributeCount = 0;
        juce::String failure;
    };

    // Lets unique_ptr free the parser on every return from run.
    struct ParserDeleter
    {
        void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
    };
}

//==============================================================================
bool CheckedXmlParser::canHoldText (const juce::String& text)
{
    // Walks code points. Tab, LF and CR are the only controls below U+0020 that pass; the
    // surrogate range and U+FFFE, U+FFFF fall in the gaps, e.g. U+0001 gives false and U+0009
    // gives true.
    for (auto character : text)
    {
        const auto c = (juce::uint32) character;
        const auto isXmlCharacter = c == 0x09 || c == 0x0a || c == 0x0d
                                 || (c >= 0x20 && c <= 0xd7ff)
                                 || (c >= 0xe000 && c <= 0xfffd)
                                 || (c >= 0x10000 && c <= 0x10ffff);
        if (! isXmlCharacter)
            return false;
    }

    return true;
}

bool CheckedXmlParser::isValidUtf8 (const void* data, size_t numBytes) noexcept
{
    // Steps one whole sequence at a time, checking the lead byte, then the second byte's allowed
    // range, then the remaining continuation bytes.
    const auto* bytes = static_cast<const unsigned char*> (data);
    size_t i = 0;

    while (i < numBytes)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int continuationCount = 0;
        unsigned char lowestSecond = 0x80, highestSecond = 0xbf;

        // Leads 0x80 to 0xc1 (stray continuations and overlong two-byte forms) and 0xf5 and above
        // fall to the last branch.
        if (lead >= 0xc2 && lead <= 0xdf)      { continuationCount = 1; }
        else if (lead == 0xe0)                 { continuationCount = 2; lowestSecond = 0xa0; }   // no overlong forms
        else if (lead == 0xed)                 { continuationCount = 2; highestSecond = 0x9f; }  // no surrogates
        else if (lead >= 0xe1 && lead <= 0xef) { continuationCount = 2; }
        else if (lead == 0xf0)                 { continuationCount = 3; lowestSecond = 0x90; }   // no overlong forms
        else if (lead >= 0xf1 && lead <= 0xf3) { continuationCount = 3; }
        else if (lead == 0xf4)                 { continuationCount = 3; highestSecond = 0x8f; }  // nothing above U+10FFFF
        else                                   { return false; }

        // Needs continuationCount bytes after the lead: with the lead e2 and 2 bytes left
        // (numBytes - i == 2) the sequence is cut short.
        if (numBytes - i <= (size_t) continuationCount)
            return false;

        // The narrowed range catches e0 80 80 (overlong, 0x80 < 0xa0) and ed a0 80 (a surrogate,
        // 0xa0 > 0x9f).
        if (bytes[i + 1] < lowestSecond || bytes[i + 1] > highestSecond)
            return false;

        // The remaining bytes need only the 10xxxxxx pattern.
        for (int k = 2; k <= continuationCount; ++k)
            if ((bytes[i + (size_t) k] & 0xc0) != 0x80)
                return false;

        i += (size_t) continuationCount + 1;
    }

    return true;
}

CheckedXmlParser::Parsed CheckedXmlParser::run (const void* utf8, size_t numBytes, bool buildElements)
{
    Parsed parsed;

    // The checks run cheapest first, and each has its own message.
    if (numBytes == 0)
    {
        parsed.result = juce::Result::fail ("The text is empty.");
        return parsed;
    }

    if (numBytes > maximumTextBytes)
    {
        parsed.result = juce::Result::fail ("The text is larger than " + BoundedFileReader::describeSize (maximumTextBytes) + ".");
        return parsed;
    }

    // Needed apart from the UTF-8 check, which accepts a 0x00 byte as ASCII.
    if (std::memchr (utf8, 0, numBytes) != nullptr)
    {
        parsed.result = juce::Result::fail ("The text contains a NUL byte.");
        return parsed;
    }

    if (! isValidUtf8 (utf8, numBytes))
    {
        parsed.result = juce::Result::fail ("The text is not valid UTF-8.");
        return parsed;
    }

    // UTF-8 whatever the declaration says: that is what the checks above looked at.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));
    if (parser == nullptr)
    {
        parsed.result = juce::Result::fail ("Not enough memory.");
        return parsed;
    }

    // Declared after the parser, so it is destroyed first, while the parser still exists.
    TreeBuilder builder (parser.get(), buildElements);
    // The whole text goes in one final call; the int cast holds because numBytes is at most
    // maximumTextBytes.
    const auto status = XML_Parse (parser.get(), static_cast<const char*> (utf8), (int) numBytes, XML_TRUE);

    // Checked before the status, since a stop by the builder also makes XML_Parse fail.
    if (builder.hasFailed())
    {
        parsed.result = juce::Result::fail (builder.getFailure());
        return parsed;
    }

    if (status != XML_STATUS_OK)
    {
        const auto code = XML_GetErrorCode (parser.get());
        const juce::String reason (XML_ErrorString (code));
        parsed.result = juce::Result::fail ("Not well-formed XML: " + reason + " (line "
                                            + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser.get()))
                                            + ", column "
                                            + juce::String ((juce::int64) XML_GetCurrentColumnNumber (parser.get()) + 1) + ").");
        return parsed;
    }

    // When only checking, the element stays null and only result matters.
    if (buildElements)
        parsed.element = builder.takeRoot();

    return parsed;
}

CheckedXmlParser::Parsed CheckedXmlParser::parse (const void* utf8, size_t numBytes)
{
    return run (utf8, numBytes, true);
}

CheckedXmlParser::Parsed CheckedXmlParser::parse (const juce::String& text)
{
    // getNumBytesAsUTF8 excludes the terminator, so the NUL check does not trip on it.
    return run (text.toRawUTF8(), text.getNumBytesAsUTF8(), true);
}

CheckedXmlParser::Parsed CheckedXmlParser::parseFile (const juce::File& file)
{
    juce::MemoryBlock content;
    // Read under the same cap, so an oversized file fails with the reader's message.
    const auto read = BoundedFileReader::read (file, maximumTextBytes, content);
    if (read.failed())
        return { nullptr, read };

    return parse (content.getData(), content.getSize());
}

juce::Result CheckedXmlParser::check (const void* utf8, size_t numBytes)
{
    return run (utf8, numBytes, false).result;
}

juce::Result CheckedXmlParser::checkFile (const juce::File& file)
{
    juce::MemoryBlock content;
    const auto read = BoundedFileReader::read (file, maximumTextBytes, content);
    if (read.failed())
        return read;

    return check (content.getData(), content.getSize());
}
