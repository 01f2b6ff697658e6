/*
 * Cuts a sheet into equal cells by integer division and hands out copies of single cells by
 * number.
 */
#include "controls/PictureClip.h"

PictureClip::PictureClip(QImage sheet, int rows, int columns)
    : m_sheet(std::move(sheet))
    , m_rows(rows > 0 ? rows : 0)
    , m_columns(columns > 0 ? columns : 0)
{ }

QSize PictureClip::cellSize() const
{
    if (m_rows == 0 || m_columns == 0)
        return {};
    return {m_sheet.width() / m_columns, m_sheet.height() / m_rows};
}

QImage PictureClip::GraphicCell(int index) const
{
    // This check also guards the division below: with no columns cellCount() is 0, so every index
    // returns here.
    if (index < 0 || index >= cellCount())
        return {};
    const QSize size = cellSize();
    const int row = index / m_columns;
    const int column = index % m_columns;
    return m_sheet.copy(column * size.width(), row * size.height(), size.width(), size.height());
}
