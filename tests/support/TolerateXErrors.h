#pragma once

/** JUCE installs its forgiving X error handler only in a real standalone
    application. Without a window manager (Xvfb) some of its property queries
    fail, and windows a test looks at may vanish under it: Xlib's default
    handler would end the test program for such harmless errors. This installs
    a handler for the whole process that ignores them, as the program's own does. */
void tolerateXErrors();
