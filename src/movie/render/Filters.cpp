/*
 * Reads filter lists from a SWF stream and runs them over premultiplied ARGB layers. apply() goes
 * through a list in order and gives each filter the image the one before it produced, so the order
 * of the list shapes the result. The blur-based effects unpack pixels into float planes, box-blur
 * those and composite the outcome as premultiplied colours; the two matrix filters work on
 * straight colours and convert back at the end. Drawing and reach() take their radii and offsets
 * from the same helpers, blurOf() and offsetOf(), so a change there moves both together. The pixel
 * loops read 32-bit pixels straight from the scan lines, so a layer must come in as
 * ARGB32_Premultiplied.
 */
#include "movie/render/Filters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Plane = std::vector<float>; // one channel, 0..1, row by row

struct Size
{
    int w;
    int h;
};

// One box pass along rows (horizontal) or columns, radius r; outside the image is `outside`.
void boxPass(Plane &plane, Size size, int r, bool horizontal, float outside)
{
    // A radius of zero would average one sample with itself, so an axis without blur is left
    // alone.
    if (r <= 0)
        return;
    // Rows and columns share one loop: a line is `length` samples that lie `stride` apart, 1 along
    // a row and the image width down a column.
    const int lines = horizontal ? size.h : size.w;
    const int length = horizontal ? size.w : size.h;
    const int stride = horizontal ? 1 : size.w;
    const float width = float(2 * r + 1);
    // The samples are copied out first, because the results overwrite the plane while the window
    // still needs the old values.
    std::vector<float> line(length);
    for (int l = 0; l < lines; ++l) {
        float *start = plane.data() + (horizontal ? qsizetype(l) * size.w : l);
        for (int i = 0; i < length; ++i)
            line[i] = start[qsizetype(i) * stride];
        const auto at = [&](int i) { return i < 0 || i >= length ? outside : line[i]; };
        // Kept in double so that the repeated adding and subtracting along a long line gathers
        // little rounding error.
        double sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += at(i);
        for (int i = 0; i < length; ++i) {
            start[qsizetype(i) * stride] = float(sum / width);
            // Slides the window one sample on, so the cost does not depend on the radius. With r =
            // 1 at i = 0 it takes in sample 2 and drops sample -1, leaving 0, 1 and 2 for i = 1.
            sum += at(i + r + 1) - at(i - r);
        }
    }
}

// A filter's blur as it is run: box radii in device pixels and the number of passes, already
// scaled and capped.
struct Blur
{
    int rx = 0;
    int ry = 0;
    int passes = 0;
};

// Turns blur widths in stage pixels into box radii. A blurX of 5 at scale 2 is 10 device pixels,
// so radius 5 and a box of 11 samples; a width under 2 device pixels gives radius 0. The clamp
// comes after scaling, so no radius exceeds 128.
Blur blurOf(const Filter &filter, double scale)
{
    const auto radius = [&](double b) {
        const double scaled = std::clamp(b * scale, 0.0, Filters::maxBlur);
        return int(std::floor(scaled / 2));
    };
    return {radius(filter.blurX), radius(filter.blurY),
            std::clamp(filter.passes, 0, Filters::maxPasses)};
}

// One pass is a row blur followed by a column blur, which together average a rectangle. Repeated
// passes bring the result closer to a Gaussian.
void blur(Plane &plane, Size size, const Blur &b, float outside)
{
    for (int p = 0; p < b.passes; ++p) {
        boxPass(plane, size, b.rx, true, outside);
        boxPass(plane, size, b.ry, false, outside);
    }
}

Plane alphaOf(const QImage &image)
{
    Plane plane(qsizetype(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            plane[qsizetype(y) * image.width() + x] = qAlpha(line[x]) / 255.0f;
    }
    return plane;
}

// The plane sampled at p - offset (outside: `outside`).
float shifted(const Plane &plane, Size size, int x, int y, int dx, int dy, float outside)
{
    // The offset is subtracted, so a positive dx moves the plane's content to the right.
    const int sx = x - dx, sy = y - dy;
    if (sx < 0 || sy < 0 || sx >= size.w || sy >= size.h)
        return outside;
    return plane[qsizetype(sy) * size.w + sx];
}

// A colour whose red, green and blue are already multiplied by its alpha, all 0..1. In this form
// fading and layering are plain sums and products over the four channels.
struct Premultiplied
{
    float a = 0, r = 0, g = 0, b = 0;

    // The pixel must be premultiplied already; its channels are divided by 255 and nothing more.
    static Premultiplied of(QRgb p)
    {
        return {qAlpha(p) / 255.0f, qRed(p) / 255.0f, qGreen(p) / 255.0f, qBlue(p) / 255.0f};
    }
    // Takes a straight colour and multiplies it here: pure red with alpha 0.5 and amount 1 becomes
    // a = 0.5, r = 0.5.
    static Premultiplied colour(const QColor &c, float amount)
    {
        const float a = float(c.alphaF()) * std::clamp(amount, 0.0f, 1.0f);
        return {a, float(c.redF()) * a, float(c.greenF()) * a, float(c.blueF()) * a};
    }
    Premultiplied scaled(float f) const { return {a * f, r * f, g * f, b * f}; }
    // this drawn over `below`
    Premultiplied over(const Premultiplied &below) const
    {
        // What shows of the layer below: under a colour with a = 0.75, a quarter of it remains.
        const float k = 1 - a;
        return {a + below.a * k, r + below.r * k, g + below.g * k, b + below.b * k};
    }
    QRgb rgb() const
    {
        const auto c = [](float v) { return int(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
        const int alpha = c(a);
        // A premultiplied pixel may not have a channel above its alpha, so rounding or blur error
        // that would lift one is cut off here.
        return qRgba(std::min(c(r), alpha), std::min(c(g), alpha), std::min(c(b), alpha), alpha);
    }
};

// The filter's angle and distance as a whole-pixel offset. Since y grows downwards, angle 0 with
// distance 4 gives (4, 0) and a quarter turn gives (0, 4). The clamp keeps the values well within
// an int and lets a negative distance point the other way.
QPoint offsetOf(const Filter &filter, double scale)
{
    const double d = std::clamp(filter.distance * scale, -4096.0, 4096.0);
    return QPoint(int(std::lround(std::cos(filter.angle) * d)),
                  int(std::lround(std::sin(filter.angle) * d)));
}

// A gradient of 256 premultiplied colours from the filter's stops.
std::vector<Premultiplied> gradientTable(const Filter &filter)
{
    std::vector<Premultiplied> table(256);
    // Stops count as far as both lists go. With none, the table stays as it was built, fully
    // transparent.
    const int n = std::min<int>(filter.gradientColors.size(), filter.gradientRatios.size());
    if (n == 0)
        return table;
    for (int i = 0; i < 256; ++i) {
        int upper = 0;
        // Finds the first stop at or above i. Entries before the first stop take its colour, and
        // entries after the last stop take the last one's.
        while (upper < n && filter.gradientRatios[upper] < i)
            ++upper;
        QColor c;
        if (upper == 0) {
            c = filter.gradientColors.first();
        } else if (upper >= n) {
            c = filter.gradientColors[n - 1];
        } else {
            const int r0 = filter.gradientRatios[upper - 1], r1 = filter.gradientRatios[upper];
            // The share of the way between two stops: i = 64 between ratios 0 and 128 gives 0.5.
            // Straight colours are mixed and the result is premultiplied afterwards.
            const double t = r1 > r0 ? double(i - r0) / (r1 - r0) : 1.0;
            const QColor &a = filter.gradientColors[upper - 1], &b = filter.gradientColors[upper];
            c = QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                                 float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                 float(a.blueF() + (b.blueF() - a.blueF()) * t),
                                 float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
        }
        table[i] = Premultiplied::colour(c, 1);
    }
    return table;
}

QImage blurImage(const QImage &image, const Filter &filter, double scale)
{
    const Size size {image.width(), image.height()};
    const Blur b = blurOf(filter, scale);
    // Nothing to blur, so the image goes back without being unpacked and rounded again.
    if (b.passes == 0 || (b.rx == 0 && b.ry == 0))
        return image;
    const qsizetype count = qsizetype(size.w) * size.h;
    Plane channels[4];
    for (Plane &c : channels)
        c.resize(count);
    for (int y = 0; y < size.h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < size.w; ++x) {
            const Premultiplied p = Premultiplied::of(line[x]);
            const qsizetype i = qsizetype(y) * size.w + x;
            channels[0][i] = p.a;
            channels[1][i] = p.r;
            channels[2][i] = p.g;
            channels[3][i] = p.b;
        }
    }
    // Because the channels are premultiplied, transparent pixels add no colour of their own to the
    // average. Outside the image counts as fully transparent.
    for (Plane &c : channels)
        blur(c, size, b, 0);
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.w; ++x) {
            const qsizetype i = qsizetype(y) * size.w + x;
            line[x] = Premultiplied {channels[0][i], channels[1][i], channels[2][i], channels[3][i]}
                          .rgb();
        }
    }
    return out;
}

// Drop shadow, glow and gradient glow: an effect from the blurred alpha, under the object
// (outer) or over it within its shape (inner).
QImage shadowImage(const QImage &image, const Filter &filter, double scale)
{
    const Size size {image.width(), image.height()};
    const Plane alpha = alphaOf(image);
    Plane source = alpha;
    // An inner effect grows in from what surrounds the shape, so the alpha is inverted. The area
    // beyond the image then has to count as 1 in the blur and in the shifted lookup below; with 0
    // the effect would fade along the image's border.
    if (filter.inner) {
        for (float &v : source)
            v = 1 - v;
    }
    blur(source, size, blurOf(filter, scale), filter.inner ? 1.0f : 0.0f);
    const bool gradient = filter.type == Filter::Type::GradientGlow;
    const std::vector<Premultiplied> table = gradient ? gradientTable(filter) : decltype(table) {};
    // A plain glow ignores angle and distance; a gradient glow is shifted just as a shadow is.
    const QPoint off = filter.type == Filter::Type::Glow ? QPoint() : offsetOf(filter, scale);
    const float strength = float(std::clamp(filter.strength, 0.0, 255.0));
    const Premultiplied colour = Premultiplied::colour(filter.color, 1);
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.h; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.w; ++x) {
            const float a = alpha[qsizetype(y) * size.w + x];
            // Strength multiplies the blurred coverage and the result is capped: at strength 2,
            // 0.3 becomes 0.6 and 0.7 becomes 1.
            float s = std::min(
                1.0f,
                strength * shifted(source, size, x, y, off.x(), off.y(), filter.inner ? 1 : 0));
            if (filter.inner)
                s *= a;
            // A gradient takes its colour from the coverage, 0..1 being mapped to entries 0..255;
            // a plain effect fades its one colour by it.
            Premultiplied effect = gradient ? table[std::clamp(int(s * 255 + 0.5f), 0, 255)]
                                            : colour.scaled(std::clamp(s, 0.0f, 1.0f));
            // The gradient's first entry may be visible even where the coverage is 0, so the
            // colour found is confined to the shape as well.
            if (gradient && filter.inner)
                effect = effect.scaled(a);
            const Premultiplied object = Premultiplied::of(in[x]);
            Premultiplied result;
            if (filter.inner) {
                // A knockout leaves the object out and keeps the effect, which is already confined
                // to the shape.
                result = filter.knockout ? effect : effect.over(object);
            } else if (filter.knockout) {
                // Outside the shape a knockout cuts the effect away in proportion to the object's
                // own alpha.
                result = effect.scaled(1 - a);
            } else {
                // Without compositeSource the effect stands alone, and the part under the object
                // is not cut out.
                result = filter.compositeSource ? object.over(effect) : effect;
            }
            line[x] = result.rgb();
        }
    }
    return out;
}

// Bevel and gradient bevel: light and shade from the difference of the blurred alpha on the
// two sides along the angle.
QImage bevelImage(const QImage &image, const Filter &filter, double scale)
{
    const Size size {image.width(), image.height()};
    const Plane alpha = alphaOf(image);
    Plane blurred = alpha;
    blur(blurred, size, blurOf(filter, scale), 0);
    const bool gradient = filter.type == Filter::Type::GradientBevel;
    const std::vector<Premultiplied> table = gradient ? gradientTable(filter) : decltype(table) {};
    const QPoint off = offsetOf(filter, scale);
    const float strength = float(std::clamp(filter.strength, 0.0, 255.0));
    const Premultiplied shadeColour = Premultiplied::colour(filter.color, 1);
    const Premultiplied lightColour = Premultiplied::colour(filter.highlight, 1);
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.h; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.w; ++x) {
            const float a = alpha[qsizetype(y) * size.w + x];
            // Samples the blurred alpha upstream and downstream of the pixel. With angle 0 and
            // distance 4, a left edge finds 0 four pixels before it and 1 four pixels after it, so
            // d is -1 and the edge is lit; a right edge gives +1 and is shaded.
            const float before = shifted(blurred, size, x, y, off.x(), off.y(), 0);
            const float after = shifted(blurred, size, x, y, -off.x(), -off.y(), 0);
            const float d = std::clamp(strength * (before - after), -1.0f, 1.0f);
            // Where the bevel may show: within the shape when inner, otherwise outside it, or on
            // both sides when onTop is set. Inner is tested first and so wins over onTop.
            float mask = 1;
            if (filter.inner)
                mask = a;
            else if (!filter.onTop)
                mask = 1 - a;
            Premultiplied effect;
            if (gradient) {
                // Maps d from -1..1 onto the table: -1 gives entry 0, 0 gives 128 and 1 gives 255,
                // so a flat area takes the gradient's middle colour.
                effect = table[std::clamp(int(127.5f * (1 + d) + 0.5f), 0, 255)];
            } else {
                effect = d >= 0 ? shadeColour.scaled(d) : lightColour.scaled(-d);
            }
            effect = effect.scaled(mask);
            const Premultiplied object = Premultiplied::of(in[x]);
            Premultiplied result;
            // An inner or onTop bevel covers the object and an outer one lies beneath it; with
            // knockout the object is not drawn.
            if (filter.knockout)
                result = effect;
            else if (filter.inner || filter.onTop)
                result = effect.over(object);
            else
                result = object.over(effect);
            line[x] = result.rgb();
        }
    }
    return out;
}

QImage convolutionImage(const QImage &image, const Filter &filter)
{
    const int columns = filter.columns, rows = filter.rows;
    // The matrix must hold a value for each tap, or the image passes through unchanged. So does
    // one over the work cap: a 3 × 3 matrix may run over about 7.4 million pixels. The product is
    // taken in 64 bits so that it can be compared with the cap.
    if (columns <= 0 || rows <= 0 || filter.matrix.size() < qsizetype(columns) * rows ||
        qint64(columns) * rows * image.width() * image.height() > Filters::maxConvolutionWork)
        return image;
    // The taps weigh straight colours, so the premultiplication is undone first.
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    // A divisor of 0 is taken as 1, which keeps the division below defined.
    const float divisor = filter.divisor == 0 ? 1 : filter.divisor;
    const QRgb fallback = filter.defaultColor.rgba();
    QImage out(image.size(), QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (int i = 0; i < rows; ++i) {
                for (int j = 0; j < columns; ++j) {
                    // Centres the matrix on the pixel: three columns read x - 1 to x + 1, while
                    // two read x - 1 and x.
                    int sx = x + j - columns / 2, sy = y + i - rows / 2;
                    QRgb p;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) {
                        // Taps outside the image repeat the nearest edge pixel when clamp is set
                        // and otherwise see the filter's default colour.
                        if (filter.clamp) {
                            sx = std::clamp(sx, 0, w - 1);
                            sy = std::clamp(sy, 0, h - 1);
                            p = straight.pixel(sx, sy);
                        } else {
                            p = fallback;
                        }
                    } else {
                        p = reinterpret_cast<const QRgb *>(straight.constScanLine(sy))[sx];
                    }
                    const double m = filter.matrix[i * columns + j];
                    sum[0] += m * qRed(p);
                    sum[1] += m * qGreen(p);
                    sum[2] += m * qBlue(p);
                    sum[3] += m * qAlpha(p);
                }
            }
            const auto channel = [&](int c) {
                // The bias is added after the division, in channel units of 0..255. Matrix values
                // come straight from the file, so a result that is not finite becomes 0 before the
                // conversion to int, which would be undefined for it.
                const double v = sum[c] / divisor + filter.bias;
                return std::isfinite(v) ? int(std::clamp(v, 0.0, 255.0)) : 0;
            };
            const QRgb own = reinterpret_cast<const QRgb *>(straight.constScanLine(y))[x];
            line[x] = qRgba(channel(0), channel(1), channel(2),
                            filter.preserveAlpha ? qAlpha(own) : channel(3));
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage colorMatrixImage(const QImage &image, const Filter &filter)
{
    if (filter.matrix.size() < 20)
        return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const float *m = filter.matrix.constData();
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // All four inputs are taken before the pixel is overwritten, since each output row
            // uses the whole old colour.
            const float in[4] = {float(qRed(line[x])), float(qGreen(line[x])),
                                 float(qBlue(line[x])), float(qAlpha(line[x]))};
            int result[4];
            for (int row = 0; row < 4; ++row) {
                const float *r = m + row * 5;
                // A row holds four factors and an offset in channel units: 1, 0, 0, 0, 50 as the
                // first row turns a red of 100 into 150.
                const float v = r[0] * in[0] + r[1] * in[1] + r[2] * in[2] + r[3] * in[3] + r[4];
                result[row] = std::isfinite(v) ? int(std::clamp(v, 0.0f, 255.0f)) : 0;
            }
            line[x] = qRgba(result[0], result[1], result[2], result[3]);
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

namespace Filters {

bool parse(SwfStream &in, FilterList *filters)
{
    const int count = in.readU8();
    for (int i = 0; i < count && in.ok(); ++i) {
        Filter f;
        const int id = in.readU8();
        // The cast happens before the id is checked, but an unknown id returns from the switch
        // before the filter is stored.
        f.type = Filter::Type(id);
        switch (id) {
        case 0:
        case 2: {
            f.color = in.readRgba();
            f.blurX = in.readFixed();
            f.blurY = in.readFixed();
            // Shadow and glow share one record layout, except that the shadow has an angle and a
            // distance in the middle.
            if (id == 0) {
                f.angle = in.readFixed();
                f.distance = in.readFixed();
            }
            f.strength = in.readFixed8();
            // Flags and pass count share a byte: 0xA3 means inner, compositeSource and 3 passes.
            const quint8 bits = in.readU8();
            f.inner = bits & 0x80;
            f.knockout = bits & 0x40;
            f.compositeSource = bits & 0x20;
            f.passes = bits & 0x1f;
            break;
        }
        case 1: {
            f.blurX = in.readFixed();
            f.blurY = in.readFixed();
            // The pass count is in the upper five bits, so 0x18 means 3.
            f.passes = in.readU8() >> 3;
            break;
        }
        case 3:
        case 4:
        case 7: {
            if (id == 3) {
                f.color = in.readRgba();
                f.highlight = in.readRgba();
            } else {
                // One count serves both lists: all the colours come first, then all the ratios.
                const int colours = in.readU8();
                for (int c = 0; c < colours; ++c)
                    f.gradientColors.append(in.readRgba());
                for (int c = 0; c < colours; ++c)
                    f.gradientRatios.append(in.readU8());
            }
            f.blurX = in.readFixed();
            f.blurY = in.readFixed();
            f.angle = in.readFixed();
            f.distance = in.readFixed();
            f.strength = in.readFixed8();
            const quint8 bits = in.readU8();
            f.inner = bits & 0x80;
            f.knockout = bits & 0x40;
            f.compositeSource = bits & 0x20;
            // This record has a fourth flag, which leaves four bits for the passes instead of
            // five.
            f.onTop = bits & 0x10;
            f.passes = bits & 0x0f;
            break;
        }
        case 5: {
            f.columns = in.readU8();
            f.rows = in.readU8();
            f.divisor = in.readFloat();
            f.bias = in.readFloat();
            const int taps = f.columns * f.rows;
            // Checks that the taps, four bytes each, and the colour and flags after them are there
            // before making room for up to 255 × 255 values. If not, the stream is moved past its
            // end, so the check after the switch ends the parse.
            if (in.remaining() < qsizetype(taps) * 4 + 5) {
                in.skip(in.remaining() + 1); // cut short
                break;
            }
            f.matrix.reserve(taps);
            for (int t = 0; t < taps; ++t)
                f.matrix.append(in.readFloat());
            f.defaultColor = in.readRgba();
            const quint8 bits = in.readU8();
            f.clamp = bits & 0x02;
            f.preserveAlpha = bits & 0x01;
            break;
        }
        case 6:
            // Four rows of five values: one row per output channel, in the order
            // colorMatrixImage() reads them.
            for (int t = 0; t < 20; ++t)
                f.matrix.append(in.readFloat());
            break;
        // A record carries no length that could be used to step over it, so an unknown filter ends
        // the list.
        default:
            return false;
        }
        if (!in.ok())
            return false;
        filters->append(std::move(f));
    }
    return in.ok();
}

int reach(const FilterList &filters, double scale)
{
    // The reaches add up, because each filter reads what the one before it has already spread.
    double total = 0;
    // Inner effects draw nothing outside, but read as far as an outer one: a layer cut short
    // of that would show them along the cut.
    for (const Filter &f : filters) {
        if (f.type == Filter::Type::ColorMatrix)
            continue;
        if (f.type == Filter::Type::Convolution) {
            // Half the matrix and a pixel to spare, 2 for a 3 × 3 one. It is not scaled, since the
            // taps are counted in layer pixels.
            total += std::max(f.columns, f.rows) / 2 + 1;
            continue;
        }
        const Blur b = blurOf(f, scale);
        // Each pass spreads by the full radius: radius 5 with 2 passes reaches 11, including one
        // pixel to spare.
        double r = double(std::max(b.rx, b.ry)) * b.passes + 1;
        // Blur and plain glow are drawn without an offset; the other kinds sample further out by
        // it.
        if (f.type != Filter::Type::Blur && f.type != Filter::Type::Glow) {
            const QPoint off = offsetOf(f, scale);
            r += std::max(std::abs(off.x()), std::abs(off.y()));
        }
        total += r;
    }
    return int(std::ceil(std::min(total, 16384.0)));
}

QImage apply(const QImage &layer, const FilterList &filters, double scale)
{
    // Shares the caller's pixels until a filter produces a new image, so an empty list gives the
    // layer back uncopied.
    QImage image = layer;
    for (const Filter &f : filters) {
        switch (f.type) {
        case Filter::Type::Blur:
            image = blurImage(image, f, scale);
            break;
        case Filter::Type::DropShadow:
        case Filter::Type::Glow:
        case Filter::Type::GradientGlow:
            image = shadowImage(image, f, scale);
            break;
        case Filter::Type::Bevel:
        case Filter::Type::GradientBevel:
            image = bevelImage(image, f, scale);
            break;
        case Filter::Type::Convolution:
            image = convolutionImage(image, f);
            break;
        case Filter::Type::ColorMatrix:
            image = colorMatrixImage(image, f);
            break;
        }
    }
    return image;
}

size_t hash(const FilterList &filters, size_t seed)
{
    for (const Filter &f : filters) {
        // Each result seeds the next step, so the order of the filters counts. A new field in
        // Filter that affects drawing has to be added here too, or lists that differ in it alone
        // will hash alike.
        seed = qHashMulti(seed, int(f.type), f.color.rgba(), f.highlight.rgba(), f.blurX, f.blurY,
                          f.angle, f.distance, f.strength, f.inner, f.knockout, f.compositeSource,
                          f.onTop, f.passes);
        seed = qHashMulti(seed, f.columns, f.rows, f.divisor, f.bias, f.defaultColor.rgba(),
                          f.clamp, f.preserveAlpha);
        for (float m : f.matrix)
            seed = qHashMulti(seed, m);
        for (const QColor &c : f.gradientColors)
            seed = qHashMulti(seed, c.rgba());
        for (int r : f.gradientRatios)
            seed = qHashMulti(seed, r);
    }
    return seed;
}

} // namespace Filters
