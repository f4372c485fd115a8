#include "StudioEnvButton2.h"

#include "EmbeddedImages.h"

StudioEnvButton2::StudioEnvButton2() : VontraPngToggleButton ("Studio Environment button")
{
    onImage = getCachedImage ("headphones_3");
    offImage = onImage;
}
