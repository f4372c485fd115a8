/*
 * Returns the Fonts object kept by SharedObjectHolder<Fonts> for sharing.
 */
#include "Fonts.h"

#include "SharedObjectHolder.h"

std::shared_ptr<Fonts> Fonts::getSharedInstance()
{
    return SharedObjectHolder<Fonts>::get();
}
