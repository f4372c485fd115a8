#include "EngineResources.h"

#include "BinaryData.h"

namespace EngineResources
{
    const void* find (const char* resourceName, int& sizeInBytes)
    {
        return BinaryData::getNamedResource (resourceName, sizeInBytes);
    }
}
