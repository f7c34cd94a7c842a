// Drawing helpers of owner-drawn controls: pictures from the program's bitmap resources, drawn
// without their background, and row backgrounds.
#pragma once

#include "framework/GdiOwners.h"

#include <windows.h>

// A bitmap resource of the program. Its bottom-left pixel gives the colour of its background,
// which is left out when it is drawn.
class TResourceBitmap {
public:
    // Raises EResNotFound when the program has no bitmap of this name.
    explicit TResourceBitmap(const char* name);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Draws the picture with its top left corner at x, y, leaving out its background.
    void DrawTransparent(HDC dc, int x, int y) const;

private:
    TGdiObject<HBITMAP> FBitmap;
    int FWidth = 0;
    int FHeight = 0;
};

// Fills rect with the background colour of dc (the colour text is drawn on).
void FillBackground(HDC dc, const RECT& rect);
