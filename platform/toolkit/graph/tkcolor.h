// Colours of the toolkit interface (0xRRGGBB integers) as Qt colours and back.
#pragma once

#include <QColor>

// A colour argument is 0xRRGGBB; VAL_TRANSPARENT (0x1000000) is allowed where it says so.
inline bool tkIsRgb(int rgb) {
    return rgb >= 0 && rgb <= 0xFFFFFF;
}

inline QColor tkColor(int rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

inline int tkRgb(const QColor &c) {
    return (c.red() << 16) | (c.green() << 8) | c.blue();
}
