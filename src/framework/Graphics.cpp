#include "framework/Graphics.h"

#include "framework/ResourceStream.h"

TResourceBitmap::TResourceBitmap(const char* name)
    : FBitmap(LoadBitmapA(GetModuleHandleA(nullptr), name)) {
    BITMAP info;
    if (!FBitmap.Get() || !GetObjectA(FBitmap.Get(), sizeof info, &info))
        throw EResNotFound(name);
    FWidth = info.bmWidth;
    FHeight = info.bmHeight;
}

void TResourceBitmap::DrawTransparent(HDC dc, int x, int y) const {
    TMemoryDC picture(dc);
    TSelectObject selectPicture(picture, FBitmap.Get());
    // The mask is white where the background shows through and black where the picture covers.
    TGdiObject<HBITMAP> maskBitmap(CreateBitmap(FWidth, FHeight, 1, 1, nullptr));
    TMemoryDC mask(dc);
    TSelectObject selectMask(mask, maskBitmap.Get());
    SetBkColor(picture, GetPixel(picture, 0, FHeight - 1));
    BitBlt(mask, 0, 0, FWidth, FHeight, picture, 0, 0, SRCCOPY);
    // Monochrome pixels reach dc as its text (black) and background (white) colours.
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, x, y, FWidth, FHeight, picture, 0, 0, SRCINVERT);
    BitBlt(dc, x, y, FWidth, FHeight, mask, 0, 0, SRCAND);
    BitBlt(dc, x, y, FWidth, FHeight, picture, 0, 0, SRCINVERT);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

void FillBackground(HDC dc, const RECT& rect) {
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}
