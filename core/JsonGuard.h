#pragma once

#include <juce_core/juce_core.h>

/** Checks a JSON text from outside before JUCE's parser sees it.

    JUCE's JSON parser recurses once per nesting level (a few thousand levels
    overflow a thread's stack), reads past the end of text that is not valid
    UTF-8, and overflows integers on long numbers. This check walks the text
    without recursion and accepts only what the parser handles safely:

    - strict JSON (RFC 8259) whose top level is an object or an array, nothing
      but white space after it;
    - valid UTF-8 with no NUL byte, escaped or not, and no lone surrogate escape;
    - objects and arrays nested at most maximumDepth deep;
    - numbers that are finite, at most maximumNumberLength characters long,
      with at most maximumIntegerDigits digits before the point (JUCE adds them
      up in a 64-bit integer first) and maximumExponentDigits in the exponent
      (JUCE adds those up in an int), and no larger in magnitude than
      maximumNumberMagnitude (2^53, the largest range of whole numbers a
      double holds exactly). */
class JsonGuard
{
public:
    static juce::Result check (const void* data, size_t numBytes, int maximumDepth);

    static constexpr int maximumNumberLength = 32;
    static constexpr int maximumIntegerDigits = 18;
    static constexpr int maximumExponentDigits = 4;
    static constexpr double maximumNumberMagnitude = 9007199254740992.0;
};
