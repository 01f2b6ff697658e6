#pragma once

#include <QImage>

// A sprite sheet cut into equal cells, numbered row by row from the top-left.
class PictureClip
{
public:
    PictureClip() = default;
    PictureClip(QImage sheet, int rows, int columns);

    int cellCount() const { return m_rows * m_columns; }
    QSize cellSize() const;
    // The cell as a picture of its own; a null image for an index outside the sheet.
    QImage GraphicCell(int index) const;
    const QImage &sheet() const { return m_sheet; }

private:
    QImage m_sheet;
    int m_rows = 0;
    int m_columns = 0;
};
