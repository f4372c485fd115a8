#include "PluginPresetManagerComponent.h"
