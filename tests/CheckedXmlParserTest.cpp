#include <gtest/gtest.h>

#include "CheckedXmlParser.h"

namespace
{
    std::string repeated (const std::string& text, int count)
    {
        std::string result;
        for (int i = 0; i < count; ++i)
            result += text;
        return result;
    }

    std::string nested (int depth)
    {
        return repeated ("<a>", depth) + repeated ("</a>", depth);
    }

    CheckedXmlParser::Parsed parse (const std::string& text)
    {
        return CheckedXmlParser::parse (text.data(), text.size());
    }

    juce::String writtenByJuce (const juce::XmlElement& element)
    {
        return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }
}

TEST (CheckedXmlParser, BuildsTheTreeJucesOwnReaderBuildsForTheProgramsFiles)
{
    const std::string documents[] = {
        R"(<?xml version="1.0" encoding="UTF-8"?>)" "\n" R"(<Kestrovan_MidiMap input-gain="C7" set_preset_Riff:Lead="P1" cab-on=""/>)",
        R"(<PARAMETERS PresetName="L&#228;d &amp; &lt;Riff&gt;" lastUIWidth="1250"><PARAM id="cab-mix" value="0.5"/><PARAM id="cab-on" value="1.0"/></PARAMETERS>)",
        R"(<PROPERTIES><VALUE name="audioSetup"><DEVICESETUP deviceType="JACK"><MIDIINPUT name="a"/></DEVICESETUP></VALUE><VALUE name="windowX" val="200"/></PROPERTIES>)",
        "\xEF\xBB\xBF<Data last_news_checked=\"4\"/>",                               // a byte-order mark
        "<a>\n  <b>text &amp; more</b>\n  <!-- a comment -->\n  <c><![CDATA[<raw>]]></c>\n</a>\n",
        "<a x='single quotes'>mixed <b/> text</a>",
    };

    for (const auto& document : documents)
    {
        SCOPED_TRACE (document);
        const auto checked = parse (document);
        ASSERT_TRUE (checked.result.wasOk()) << checked.result.getErrorMessage();
        ASSERT_NE (checked.element, nullptr);
        EXPECT_TRUE (CheckedXmlParser::check (document.data(), document.size()).wasOk());

        // JUCE drops a byte-order mark when it reads a file, not from a string.
        const auto juces = juce::parseXML (juce::String::fromUTF8 (document.data(), (int) document.size())
                                               .trimCharactersAtStart (juce::String::charToString (0xfeff)));
        ASSERT_NE (juces, nullptr);
        EXPECT_EQ (writtenByJuce (*checked.element), writtenByJuce (*juces));
    }
}

TEST (CheckedXmlParser, RefusesWhatIsNoSmallWellFormedUtf8DocumentAndSaysWhy)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* reason; // a part of the message
    };

    const Case cases[] = {
        { "empty text", "", "empty" },
        { "a NUL byte", std::string ("<a/>\0", 5), "NUL" },
        { "an invalid byte after the first tag", "<R>\xff", "UTF-8" },
        { "an overlong encoding of '<'", "<a>\xc0\xbc</a>", "UTF-8" },
        { "an encoded surrogate", "<a>\xed\xa0\x80</a>", "UTF-8" },
        { "a code point above U+10FFFF", "<a>\xf4\x90\x80\x80</a>", "UTF-8" },
        { "a sequence cut off at the end", "<a/>\xe2\x82", "UTF-8" },
        { "an empty processing instruction", "<a><?" "?>b", "well-formed" },
        { "a processing instruction", "<a><?php x ?></a>", "Processing instructions" },
        { "a document type", "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>", "Document type" },
        { "an undeclared entity", "<a>&x;</a>", "well-formed" },
        { "an unterminated attribute value", "<a b=\"c", "well-formed" },
        { "an unterminated element", "<PROPERTIES><VALUE name=\"f\"><D>p<E><E></", "well-formed" },
        { "a duplicate attribute", "<Kestrovan_MidiMap input-gain=\"C7\" input-gain=\"C8\"/>", "duplicate attribute" },
        { "two document elements", "<a/><b/>", "well-formed" },
        { "text only", "just text", "well-formed" },
        { "nesting one level too deep", nested (CheckedXmlParser::maximumDepth + 1), "nested deeper" },
        { "nesting 20,000 levels deep", nested (20000), "nested deeper" },
        { "too many elements", "<a>" + repeated ("<b/>", CheckedXmlParser::maximumElements) + "</a>", "elements" },
        { "too many attributes", "<a>" + repeated ("<b x=\"1\" y=\"2\"/>", CheckedXmlParser::maximumAttributes / 2 + 1) + "</a>", "attributes" },
        { "text larger than the limit", "<a>" + std::string (CheckedXmlParser::maximumTextBytes, 'x') + "</a>", "larger than 1 MB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto parsed = parse (c.text);
        EXPECT_EQ (parsed.element, nullptr);
        EXPECT_TRUE (parsed.result.failed());
        EXPECT_TRUE (parsed.result.getErrorMessage().containsIgnoreCase (c.reason)) << parsed.result.getErrorMessage();
        EXPECT_EQ (CheckedXmlParser::check (c.text.data(), c.text.size()), parsed.result);
    }
}

TEST (CheckedXmlParser, TakesDocumentsUpToItsLimits)
{
    const std::string documents[] = {
        nested (CheckedXmlParser::maximumDepth),
        "<a>" + repeated ("<b/>", CheckedXmlParser::maximumElements - 1) + "</a>",
        "<a " + [] { std::string s; for (int i = 0; i < 2000; ++i) s += "k" + std::to_string (i) + "=\"v\" "; return s; }() + "/>",
        "<a>" + std::string (CheckedXmlParser::maximumTextBytes - 7, 'x') + "</a>",
        "<a>\xe2\x82\xac \xf0\x9f\x8e\xb8 \xc3\xa4</a>", // three-, four- and two-byte characters
    };

    for (const auto& document : documents)
    {
        SCOPED_TRACE (document.substr (0, 40));
        const auto parsed = parse (document);
        EXPECT_TRUE (parsed.result.wasOk()) << parsed.result.getErrorMessage();
        EXPECT_NE (parsed.element, nullptr);
    }

    const auto manyAttributes = parse (documents[2]);
    ASSERT_NE (manyAttributes.element, nullptr);
    EXPECT_EQ (manyAttributes.element->getNumAttributes(), 2000);
    EXPECT_EQ (manyAttributes.element->getAttributeName (1999), "k1999");
}

TEST (CheckedXmlParser, ReadsFilesOnlyUpToTheLimit)
{
    const auto file = juce::File::createTempFile (".xml");
    ASSERT_TRUE (file.replaceWithText ("<Data a=\"1\"/>"));
    EXPECT_EQ (CheckedXmlParser::parseFile (file).element->getIntAttribute ("a"), 1);

    juce::MemoryBlock large;
    large.setSize (CheckedXmlParser::maximumTextBytes + 1, true);
    ASSERT_TRUE (file.replaceWithData (large.getData(), large.getSize()));
    const auto parsed = CheckedXmlParser::parseFile (file);
    EXPECT_EQ (parsed.element, nullptr);
    EXPECT_TRUE (parsed.result.getErrorMessage().contains ("larger than 1 MB"));
    EXPECT_TRUE (CheckedXmlParser::checkFile (file).failed());

    file.deleteFile();
    EXPECT_TRUE (CheckedXmlParser::parseFile (file).result.getErrorMessage().contains ("not found"));
}
