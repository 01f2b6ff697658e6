#pragma once

#include "movie/SwfMovie.h"
#include "movie/SwfStream.h"
#include "movie/render/ActionList.h"
#include "movie/render/Filters.h"

#include <QHash>
#include <QTransform>
#include <QVector>

#include <optional>

// A PlaceObject/RemoveObject decoded once: only the fields the tag carries are set.
struct PlaceCommand
{
    bool remove = false;
    int depth = 0;
    bool move = false;
    std::optional<quint16> characterId;
    std::optional<QTransform> matrix;
    std::optional<SwfColorTransform> colorTransform;
    std::optional<quint16> ratio;
    std::optional<QString> name;
    std::optional<int> clipDepth;
    std::optional<bool> visible;
    std::optional<quint8> blendMode; // as the tag gives it
    std::optional<FilterListPtr> filters; // an empty list removes them
    int tagIndex = 0; // where it stands in the movie's tags: definitions must come before
};

struct FrameScript
{
    QVector<PlaceCommand> commands; // in tag order
    ActionList actions; // every DoAction of the frame, in order
};

// A timeline (the movie's or a sprite's) with its control tags decoded per frame.
struct TimelineScript
{
    QVector<FrameScript> frames;
    QHash<QString, int> labels;

    int frameCount() const { return static_cast<int>(frames.size()); }
    // Exact name first, then ignoring case; -1 when unknown.
    int frameOfLabel(const QString &label) const;

    // Frames end at ShowFrame; definition tags met on the way are ignored here.
    // For a sprite, `tagIndex` is the DefineSprite's own index among the movie's tags; for the
    // movie's timeline (-1) each command takes its tag's index.
    static TimelineScript decode(const SwfMovie &movie, const QVector<SwfTag> &tags,
                                 int tagIndex = -1);
};

namespace TimelineTags {

bool decodePlace(quint16 code, QByteArrayView payload, int swfVersion, PlaceCommand *command);
// Skips a FILTERLIST; false on an unknown filter.
bool skipFilterList(SwfStream &in);
// Reads one; null when it does not read whole.
FilterListPtr readFilterList(SwfStream &in);

} // namespace TimelineTags
