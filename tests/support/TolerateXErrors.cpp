#include "TolerateXErrors.h"

#include <dlfcn.h>

void tolerateXErrors()
{
    // Xlib is reached through the loader, as JUCE reaches it, so test programs
    // need not link it; the handler is Xlib's one per process either way.
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW))
        if (auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}
