#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace shelfmark {

// Layouts are given in twips; the standard display has 15 twips to the pixel.
constexpr int TwipsPerPixel = 15;

constexpr int twips(int value) { return (value + TwipsPerPixel / 2) / TwipsPerPixel; }

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

} // namespace shelfmark
