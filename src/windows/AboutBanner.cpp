/*
 * Paints the banner into an image in memory, one layer over another: background, play sign, name,
 * film edge. The order matters because each layer covers what lies beneath it. All four share one
 * painter, so each step sets the pen, brush or font it draws with and does not count on what the
 * step before left.
 */
#include "windows/AboutBanner.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

constexpr int bannerWidth = 296;
constexpr int bannerHeight = 170;

void drawBackground(QPainter &p)
{
    QLinearGradient sky(0, 0, bannerWidth, bannerHeight);
    sky.setColorAt(0, QColor(18, 32, 92));
    sky.setColorAt(0.55, QColor(52, 48, 150));
    sky.setColorAt(1, QColor(104, 60, 168));
    p.fillRect(QRect(0, 0, bannerWidth, bannerHeight), sky);

    // Slanted stripes, the player's own mark.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 22));
    // Each stripe leans right by 0.6 of the height, 102 pixels, so the loop has to start left of
    // the image. The stripe at x = -102 has its foot outside but its top at 0 to 14, which fills
    // the upper left corner.
    for (int x = -bannerHeight; x < bannerWidth; x += 34) {
        QPainterPath stripe;
        stripe.moveTo(x, bannerHeight);
        stripe.lineTo(x + 14, bannerHeight);
        stripe.lineTo(x + 14 + bannerHeight * 0.6, 0);
        stripe.lineTo(x + bannerHeight * 0.6, 0);
        stripe.closeSubpath();
        p.drawPath(stripe);
    }
    p.restore();
}

void drawPlaySign(QPainter &p, const QPointF &centre, qreal radius)
{
    // The gradient's centre lies up and to the left of the disc's, 13.3 pixels each way for a
    // radius of 38, so the light seems to fall from there.
    QRadialGradient disc(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.4);
    disc.setColorAt(0, QColor(255, 196, 92));
    disc.setColorAt(1, QColor(226, 104, 36));
    p.setPen(QPen(QColor(255, 255, 255, 200), 3));
    p.setBrush(disc);
    p.drawEllipse(centre, radius, radius);

    QPainterPath triangle;
    // The tip reaches further from the centre (0.55) than the left side (0.32), which keeps the
    // triangle's centre of mass close to the disc's centre.
    triangle.moveTo(centre + QPointF(-radius * 0.32, -radius * 0.5));
    triangle.lineTo(centre + QPointF(radius * 0.55, 0));
    triangle.lineTo(centre + QPointF(-radius * 0.32, radius * 0.5));
    triangle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(triangle);
}

void drawName(QPainter &p)
{
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setStyleHint(QFont::SansSerif);
    title.setPixelSize(50);
    title.setBold(true);
    p.setFont(title);
    const QRect nameBox(108, 38, 180, 64);
    p.setPen(QColor(0, 0, 40, 120));
    // The dark copy, moved by two pixels, must come first: the white text then covers all but its
    // edge, which is left as a shadow.
    p.drawText(nameBox.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zevra"));
    p.setPen(Qt::white);
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zevra"));

    QFont tagline(title);
    tagline.setPixelSize(13);
    tagline.setBold(false);
    p.setFont(tagline);
    p.setPen(QColor(214, 220, 255));
    p.drawText(QRect(110, 100, 180, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("SWF movie player"));
}

void drawFilmEdge(QPainter &p)
{
    // A strip of film along the bottom.
    const int top = bannerHeight - 22;
    p.fillRect(QRect(0, top, bannerWidth, 22), QColor(10, 12, 30, 190));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 240, 255, 210));
    // Holes 9 pixels wide repeat every 18. The last starts at 294 and is cut by the image's edge
    // at 296, so the strip seems to run on.
    for (int x = 6; x < bannerWidth; x += 18)
        p.drawRoundedRect(QRectF(x, top + 7, 9, 8), 2, 2);
}

} // namespace

QImage drawAboutBanner()
{
    // A new QImage holds undefined pixels; no separate fill is needed because drawBackground()
    // covers the whole area first.
    QImage image(bannerWidth, bannerHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawBackground(p);
    drawPlaySign(p, QPointF(58, 72), 38);
    drawName(p);
    drawFilmEdge(p);
    return image;
}
