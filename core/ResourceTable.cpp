#include "ResourceTable.h"

#include <cstring>

namespace ResourceTable
{
    const char* find (const Entry* entries, int count, const char* name, int& sizeInBytes) noexcept
    {
        sizeInBytes = 0;

        if (name == nullptr || *name == 0)
            return nullptr;

        const auto hash = hashName (name);

        for (int i = 0; i < count; ++i)
        {
            if (entries[i].hash == hash && std::strcmp (entries[i].name, name) == 0)
            {
                sizeInBytes = entries[i].size;
                return entries[i].data;
            }
        }

        return nullptr;
    }
}
