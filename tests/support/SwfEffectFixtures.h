#pragma once

#include "movie/SwfWriter.h"

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>
#include <QTransform>
#include <QVector>

#include <optional>

// Records of the later format versions for tests: PlaceObject3 in full, filters, scaling
// grids, buttons with actions and edit text drawn with device fonts.
namespace EffectFixtures {

struct Place3
{
    quint16 depth = 1;
    bool move = false;
    std::optional<quint16> characterId;
    std::optional<QTransform> matrix;
    std::optional<SwfColorTransform> colorTransform;
    std::optional<QString> name;
    std::optional<QString> className;
    bool image = false; // HasImage
    QByteArray filters; // a whole FILTERLIST (filterList()), empty: none
    std::optional<quint8> blendMode;
    std::optional<quint8> bitmapCache;
    std::optional<bool> visible;
};
void placeObject3(SwfTimelineWriter &timeline, const Place3 &place);

// One filter record each (id byte included); filterList() puts them together.
QByteArray blurFilter(double blurX, double blurY, int passes);
QByteArray dropShadowFilter(const QColor &color, double blurX, double blurY, double angle,
                            double distance, double strength, bool inner, bool knockout,
                            bool compositeSource, int passes);
QByteArray glowFilter(const QColor &color, double blurX, double blurY, double strength, bool inner,
                      bool knockout, int passes);
QByteArray bevelFilter(const QColor &shadow, const QColor &highlight, double blurX, double blurY,
                       double angle, double distance, double strength, bool inner, bool knockout,
                       bool onTop, int passes);
struct GradientColor
{
    QColor color;
    quint8 ratio = 0;
};
// id 4 gradient glow, 7 gradient bevel.
QByteArray gradientFilter(int id, const QVector<GradientColor> &colors, double blurX, double blurY,
                          double angle, double distance, double strength, bool inner, bool knockout,
                          bool onTop, int passes);
QByteArray convolutionFilter(int columns, int rows, const QVector<float> &matrix, float divisor,
                             float bias, const QColor &defaultColor, bool clamp,
                             bool preserveAlpha);
QByteArray colorMatrixFilter(const QVector<float> &matrix); // 20 values
QByteArray filterList(const QVector<QByteArray> &filters);

void defineScalingGrid(SwfWriter &swf, quint16 id, const QRect &splitter);

struct ButtonRecord2
{
    quint16 characterId = 0;
    quint16 depth = 1;
    QTransform matrix;
    quint8 states = 0x01; // 1 up, 2 over, 4 down, 8 hit test
    SwfColorTransform colorTransform;
    std::optional<quint8> blendMode;
};
struct ButtonAction
{
    quint16 conditions = 0; // 0x0001 IdleToOverUp … 0x0008 OverDownToOverUp; key << 9
    QByteArray actions; // action records without the closing 0
};
void defineButton2(SwfWriter &swf, quint16 id, const QVector<ButtonRecord2> &records,
                   const QVector<ButtonAction> &actions, bool trackAsMenu = false);
// DefineButton (version 1) whose actions run on release.
void defineButton1(SwfWriter &swf, quint16 id, const QVector<ButtonRecord2> &records,
                   const QByteArray &releaseActions);

// DefineEditText naming a font but with UseOutlines off: drawn with the system's fonts.
void defineDeviceEditText(SwfWriter &swf, quint16 id, const QRect &bounds, quint16 fontId,
                          int height, const QColor &color, const QString &text);

// Every record above in one movie (a seed for the damaged-movie test): buttons with actions,
// a directly placed bitmap, a device-font field, a fill with gaps, every filter, blend modes and
// a scaling grid.
QByteArray effectMovie();

} // namespace EffectFixtures
