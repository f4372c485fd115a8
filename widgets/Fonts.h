#pragma once

#include <memory>

/** Style object of the product's own editor classes; shared like the palette. */
class Fonts
{
public:
    static std::shared_ptr<Fonts> getSharedInstance();
};
