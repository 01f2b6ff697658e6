#include "controls/OleColor.h"

#include <array>

namespace OleColors {

QColor toQColor(OleColor value)
{
    static constexpr std::array<QRgb, 25> system = {
        qRgb(212, 208, 200), // 0 scroll bar
        qRgb(0, 78, 152), // 1 desktop
        qRgb(0, 84, 227), // 2 active caption
        qRgb(122, 150, 223), // 3 inactive caption
        qRgb(255, 255, 255), // 4 menu
        qRgb(255, 255, 255), // 5 window
        qRgb(0, 0, 0), // 6 window frame
        qRgb(0, 0, 0), // 7 menu text
        qRgb(0, 0, 0), // 8 window text
        qRgb(255, 255, 255), // 9 caption text
        qRgb(212, 208, 200), // 10 active border
        qRgb(212, 208, 200), // 11 inactive border
        qRgb(128, 128, 128), // 12 application workspace
        qRgb(49, 106, 197), // 13 highlight
        qRgb(255, 255, 255), // 14 highlight text
        qRgb(236, 233, 216), // 15 button face
        qRgb(172, 168, 153), // 16 button shadow
        qRgb(172, 168, 153), // 17 grey text
        qRgb(0, 0, 0), // 18 button text
        qRgb(216, 228, 248), // 19 inactive caption text
        qRgb(255, 255, 255), // 20 button highlight
        qRgb(113, 111, 100), // 21 dark shadow
        qRgb(241, 239, 226), // 22 light
        qRgb(0, 0, 0), // 23 tooltip text
        qRgb(255, 255, 225), // 24 tooltip background
    };
    if (value & 0x80000000u) {
        const quint32 index = value & 0x00ffffffu;
        return index < system.size() ? QColor(system[index]) : QColor(Qt::black);
    }
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

} // namespace OleColors
