#pragma once

/** The size of one frame of a widget's image (1 by 1 until the owner sets it). */
class ImageAsset
{
public:
    virtual ~ImageAsset() = default;

    int width = 1;
    int height = 1;
};
