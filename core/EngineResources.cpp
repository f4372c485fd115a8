#include "EngineResources.h"

namespace EngineResources
{
    const void* find (const char*, int& sizeInBytes)
    {
        // No embedded table is linked yet: the engines stay silent until it is.
        sizeInBytes = 0;
        return nullptr;
    }
}
