#include "PresetManagerRegistry.h"

PresetManagerRegistry& PresetManagerRegistry::getInstance()
{
    static PresetManagerRegistry instance;
    return instance;
}
