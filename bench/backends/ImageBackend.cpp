/*
 * Manages the pixels of the frame and its base layer; clearing and restoring touch only the part
 * of m_area that lies inside the image.
 */
#include "ImageBackend.h"

#include <cmath>
#include <cstring>

void ImageBackend::resize(const QSize &size)
{
    if (size == m_image.size())
        return;
    m_image = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::white);
    // The old base no longer fits the new frame.
    m_base = QImage();
}

void ImageBackend::clear(const QColor &background)
{
    const QRect area = m_area & m_image.rect();
    const QRgb pixel = qPremultiply(background.rgba());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        // QRect's right() is the last pixel inside, while std::fill stops before its end.
        std::fill(line + area.left(), line + area.right() + 1, pixel);
    }
}

void ImageBackend::restoreBase()
{
    // Without a base of the frame's size the frame is left as it is.
    if (m_base.size() != m_image.size())
        return;
    const QRect area = m_area & m_image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(m_image.scanLine(y) + area.left() * 4,
                    m_base.constScanLine(y) + area.left() * 4, size_t(area.width()) * 4);
}

bool ImageBackend::isHairline(const LineStyle &line, const QTransform &toDevice)
{
    return line.noHScale || line.noVScale ||
        line.width * std::sqrt(std::abs(toDevice.determinant())) < 1.0;
}
