/*
 * Checks JSON bytes in one pass, before JUCE's parser reads them, and rejects what that parser
 * must not see: nesting beyond a given depth, numbers too long or too large, malformed or NUL
 * escapes, lone surrogates, raw control characters, invalid UTF-8 and anything after the document.
 * check hands the bytes to a JsonScanner whose scan loop is a small state machine: each step reads
 * one value, member name or separator and sets the next step, while a stack of the open brackets
 * stands in for recursion. All steps move one shared cursor, and the first failure stores a
 * message with that cursor's byte offset.
 */
#include "JsonGuard.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace
{
    /** Walks a JSON text once, without recursion, and stops at the first thing
        JUCE's parser must not see. */
    class JsonScanner
    {
    public:
        // The text need not end in NUL: every read is bounded by end.
        JsonScanner (const juce::uint8* text, size_t numBytes, int maximumDepthToAllow)
            : start (text), position (text), end (text + numBytes), maximumDepth (maximumDepthToAllow)
        {
        }

        // Traced for "[1]": value opens '[' and asks for a value, the number asks for afterValue,
        // ']' pops the stack and asks for afterValue again, and with nothing open the loop ends.
        juce::Result scan()
        {
            skipWhiteSpace();
            // Only an object or an array is accepted at the top, so a bare string or number fails
            // here.
            if (atEnd() || (*position != '{' && *position != '['))
                return failure ("the text is no JSON object or array");

            auto step = Step::value;
            while (step != Step::done)
            {
                const auto ok = step == Step::value ? readValue (step)
                              : step == Step::key   ? readKey (step)
                                                    : readAfterValue (step);
                if (! ok)
                    return juce::Result::fail (error);
            }

            skipWhiteSpace();
            if (! atEnd())
                return failure ("text after the end of the document");

            return juce::Result::ok();
        }

    private:
        enum class Step { value, key, afterValue, done };

        bool atEnd() const { return position >= end; }

        // fail records the message and returns false for the step functions; failure wraps the
        // same message into a Result for scan.
        juce::Result failure (const juce::String& what)
        {
            fail (what);
            return juce::Result::fail (error);
        }

        bool fail (const juce::String& what)
        {
            // The offset is the cursor's distance from the first byte, so the message points at
            // the byte where reading stopped.
            error = what + " at byte " + juce::String ((juce::int64) (position - start));
            return false;
        }

        void skipWhiteSpace()
        {
            // Only the four JSON whitespace bytes are skipped; any other byte, such as a form
            // feed, is left to fail where it stands.
            while (! atEnd() && (*position == ' ' || *position == '\t' || *position == '\n' || *position == '\r'))
                ++position;
        }

        bool expect (juce::uint8 character)
        {
            skipWhiteSpace();
            if (atEnd() || *position != character)
                return fail (juce::String ("expected '") + (char) character + "'");
            ++position;
            return true;
        }

        bool readValue (Step& next)
        {
            skipWhiteSpace();
            if (atEnd())
                return fail ("unexpected end of the text");

            // Containers choose their own next step; every scalar leads to afterValue.
            switch (*position)
            {
                case '{':
                case '[':  return openContainer (next);
                case '"':  next = Step::afterValue; return readString();
                case 't':  next = Step::afterValue; return readLiteral ("true");
                case 'f':  next = Step::afterValue; return readLiteral ("false");
                case 'n':  next = Step::afterValue; return readLiteral ("null");
                default:   break;
            }

            // A leading '+' or '.' is no number and fails below.
            if (*position == '-' || isDigit (*position))
            {
                next = Step::afterValue;
                return readNumber();
            }

            return fail ("expected a value");
        }

        bool openContainer (Step& next)
        {
            // Depth is checked before the push: with a maximum of 2, "[[" passes and a third '['
            // fails, and a maximum of 0 rejects every document.
            if ((int) open.size() >= maximumDepth)
                return fail ("nested deeper than " + juce::String (maximumDepth) + " levels");

            const auto opening = *position++;
            open.push_back (opening);

            skipWhiteSpace();
            const auto closing = opening == '{' ? '}' : ']';
            // An empty container closes at once, so "{}" never asks for a member name.
            if (! atEnd() && *position == closing)
            {
                ++position;
                open.pop_back();
                next = Step::afterValue;
                return true;
            }

            next = opening == '{' ? Step::key : Step::value;
            return true;
        }

        bool readKey (Step& next)
        {
            skipWhiteSpace();
            if (atEnd() || *position != '"')
                return fail ("expected a member name");
            // The name must be followed by ':', whitespace allowed, and its value is read next.
            if (! readString() || ! expect (':'))
                return false;
            next = Step::value;
            return true;
        }

        bool readAfterValue (Step& next)
        {
            // With no container open the top-level value is complete and the scan ends.
            if (open.empty())
            {
                next = Step::done;
                return true;
            }

            skipWhiteSpace();
            if (atEnd())
                return fail ("unexpected end of the text");

            const auto separator = *position++;
            const auto inObject = open.back() == '{';

            // After a comma an object wants a name and an array a value, so a trailing comma as in
            // "[1,]" fails there with "expected a value".
            if (separator == ',')
            {
                next = inObject ? Step::key : Step::value;
                return true;
            }

            if (separator == (inObject ? '}' : ']'))
            {
                open.pop_back();
                next = Step::afterValue;
                return true;
            }

            // Stepping back makes the error offset point at the byte that was no separator.
            --position;
            return fail (inObject ? "expected ',' or '}'" : "expected ',' or ']'");
        }

        bool readLiteral (const char* literal)
        {
            // Compared byte by byte, so "tru" at the end fails; "trueX" passes here and fails at
            // the 'X' in readAfterValue.
            for (auto* p = literal; *p != 0; ++p, ++position)
                if (atEnd() || *position != (juce::uint8) *p)
                    return fail ("expected a value");
            return true;
        }

        static bool isDigit (juce::uint8 c) { return c >= '0' && c <= '9'; }

        bool skipDigits()
        {
            const auto* first = position;
            while (! atEnd() && isDigit (*position))
                ++position;
            // True only when at least one digit was consumed.
            return position > first;
        }

        bool readNumber()
        {
            const auto* first = position;

            if (*position == '-')
                ++position;

            const auto* integerDigits = position;
            // A leading zero stands alone: in "01" only the 0 is read here, and the 1 then fails
            // in readAfterValue as no separator.
            if (! atEnd() && *position == '0')
                ++position;
            else if (! skipDigits())
                return fail ("malformed number");

            // JUCE reads the whole-number digits into a 64-bit integer before it
            // looks for a fraction or an exponent, whatever follows them.
            if (position - integerDigits > JsonGuard::maximumIntegerDigits)
                return fail ("number too long");

            if (! atEnd() && *position == '.')
            {
                ++position;
                // A fraction needs a digit, so "1." fails.
                if (! skipDigits())
                    return fail ("malformed number");
            }

            if (! atEnd() && (*position == 'e' || *position == 'E'))
            {
                ++position;
                if (! atEnd() && (*position == '+' || *position == '-'))
                    ++position;
                const auto* exponentDigits = position;
                if (! skipDigits())
                    return fail ("malformed number");

                // ... and the exponent into an int, unchecked (a zero mantissa
                // does not make a huge exponent harmless).
                if (position - exponentDigits > JsonGuard::maximumExponentDigits)
                    return fail ("exponent too long");
            }

            // This bounds the whole text of the number, sign, fraction and exponent together.
            if (position - first > JsonGuard::maximumNumberLength)
                return fail ("number too long");

            // JUCE reads whole numbers into a 64-bit integer and exponents into an
            // int, both without an overflow check: only modest numbers may pass.
            double value = 0.0;
            // from_chars reports values outside the range of double as an error, so they fail like
            // infinities and values above the magnitude limit.
            const auto converted = std::from_chars ((const char*) first, (const char*) position, value);
            if (converted.ec != std::errc() || ! std::isfinite (value)
                || std::abs (value) > JsonGuard::maximumNumberMagnitude)
                return fail ("number out of range");

            return true;
        }

        bool readHexDigits (juce::uint32& result)
        {
            // Exactly four hex digits, most significant first: "00e9" gives 0xe9, and the cursor
            // ends after the fourth.
            result = 0;
            for (int i = 0; i < 4; ++i, ++position)
            {
                if (atEnd())
                    return fail ("unexpected end of the text");
                const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *position);
                if (digit < 0)
                    return fail ("malformed \\u escape");
                result = (result << 4) | (juce::uint32) digit;
            }
            return true;
        }

        /** After "\u": four hex digits, a surrogate pair as two escapes, never NUL. */
        bool readUnicodeEscape()
        {
            juce::uint32 codePoint = 0;
            if (! readHexDigits (codePoint))
                return false;

            // An escaped NUL is refused even though JSON allows it.
            if (codePoint == 0)
                return fail ("escaped NUL in a string");

            if (codePoint >= 0xdc00 && codePoint <= 0xdfff)
                return fail ("lone surrogate escape");

            if (codePoint >= 0xd800 && codePoint <= 0xdbff)
            {
                if (end - position < 2 || position[0] != '\\' || position[1] != 'u')
                    return fail ("lone surrogate escape");
                position += 2;

                juce::uint32 low = 0;
                if (! readHexDigits (low))
                    return false;
                if (low < 0xdc00 || low > 0xdfff)
                    return fail ("lone surrogate escape");
            }

            return true;
        }

        bool readEscape()
        {
            // On entry the cursor is at the backslash; on success it ends past the escape.
            ++position; // the backslash
            if (atEnd())
                return fail ("unexpected end of the text");

            switch (*position++)
            {
                case 'u':
                    return readUnicodeEscape();
                case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
                    return true;
                default:
                    // Stepping back points the error at the unknown letter.
                    --position;
                    return fail ("unknown escape");
            }
        }

        /** One multi-byte UTF-8 sequence, strictly: no overlong form, no
            surrogate, nothing above U+10FFFF. */
        bool readUtf8Sequence()
        {
            const auto lead = *position;
            int continuationBytes = 0;
            juce::uint8 secondLow = 0x80, secondHigh = 0xbf;

            // The second byte's range is narrowed for four leads: 0xe0 and 0xf0 to exclude
            // overlong forms, 0xed to exclude surrogates and 0xf4 to stay at or below U+10FFFF;
            // stray continuation bytes, 0xc0, 0xc1 and leads from 0xf5 up fail outright.
            if (lead >= 0xc2 && lead <= 0xdf)      { continuationBytes = 1; }
            else if (lead == 0xe0)                 { continuationBytes = 2; secondLow = 0xa0; }
            else if (lead == 0xed)                 { continuationBytes = 2; secondHigh = 0x9f; }
            else if (lead >= 0xe1 && lead <= 0xef) { continuationBytes = 2; }
            else if (lead == 0xf0)                 { continuationBytes = 3; secondLow = 0x90; }
            else if (lead >= 0xf1 && lead <= 0xf3) { continuationBytes = 3; }
            else if (lead == 0xf4)                 { continuationBytes = 3; secondHigh = 0x8f; }
            else                                   { return fail ("invalid UTF-8"); }

            // The lead and all its continuation bytes must lie before end: a two-byte sequence
            // needs two bytes left.
            if (end - position <= continuationBytes)
                return fail ("invalid UTF-8");

            for (int i = 1; i <= continuationBytes; ++i)
            {
                const auto low = i == 1 ? secondLow : (juce::uint8) 0x80;
                const auto high = i == 1 ? secondHigh : (juce::uint8) 0xbf;
                if (position[i] < low || position[i] > high)
                    return fail ("invalid UTF-8");
            }

            // Skips the lead and its continuation bytes together: c3 a9 is consumed as one
            // character.
            position += continuationBytes + 1;
            return true;
        }

        bool readString()
        {
            // The caller has checked the quote; on success the cursor ends past the closing quote.
            ++position; // the opening quote

            for (;;)
            {
                if (atEnd())
                    return fail ("unterminated string");

                const auto c = *position;

                if (c == '"')
                {
                    ++position;
                    return true;
                }

                if (c == '\\')
                {
                    if (! readEscape())
                        return false;
                }
                else if (c < 0x20)
                {
                    // Raw bytes below 0x20, tabs and newlines included, must be escaped inside a
                    // string.
                    return fail ("control character in a string");
                }
                else if (c < 0x80)
                {
                    // All other ASCII bytes, 0x7f included, pass as they are.
                    ++position;
                }
                else if (! readUtf8Sequence())
                {
                    return false;
                }
            }
        }

        const juce::uint8* const start;
        const juce::uint8* position;
        const juce::uint8* const end;
        const int maximumDepth;
        // The opening byte of each container still open; its size is the current depth.
        std::vector<juce::uint8> open;
        juce::String error;
    };
}

juce::Result JsonGuard::check (const void* data, size_t numBytes, int maximumDepth)
{
    // A null pointer fails at once; non-null bytes of length 0 fail in scan as no object or array.
    if (data == nullptr)
        return juce::Result::fail ("no text");

    return JsonScanner (static_cast<const juce::uint8*> (data), numBytes, maximumDepth).scan();
}
