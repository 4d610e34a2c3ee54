// CPoint and CRect: the platform's POINT and RECT with constructors, as the framework has them.
#pragma once
#include <windows.h>

// Adds no data to POINT, so it can be passed wherever the platform takes a POINT.
class CPoint : public POINT
{
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int initX, int initY) : POINT{initX, initY} {}
    CPoint(POINT pt) : POINT(pt) {}

    bool operator==(const POINT& pt) const { return x == pt.x && y == pt.y; }
    bool operator!=(const POINT& pt) const { return !(*this == pt); }
};

// Adds no data to RECT, and converts to the pointer types that platform calls take.
class CRect : public RECT
{
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& rc) : RECT(rc) {}

    // The right edge lies outside the rectangle: left 10 and right 50 give 40. Swapped edges give
    // a negative width.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    bool operator==(const RECT& rc) const { return left == rc.left && top == rc.top && right == rc.right && bottom == rc.bottom; }
    bool operator!=(const RECT& rc) const { return !(*this == rc); }
};
