/*
 * Returns the Colors instance that SharedObjectHolder<Colors>::get supplies, as a shared pointer.
 */
#include "Colors.h"

#include "SharedObjectHolder.h"

std::shared_ptr<Colors> Colors::getSharedInstance()
{
    return SharedObjectHolder<Colors>::get();
}
