#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QRect>
#include <QString>
#include <QVector>

// One tag record: its code and where its payload lies in the movie's body.
struct SwfTag
{
    quint16 code = 0;
    qsizetype offset = 0; // payload start, in SwfMovie::body
    qsizetype length = 0; // payload length
};

// A frame of a timeline: the control tags up to and including its ShowFrame.
struct SwfFrame
{
    int firstTag = 0; // index into the timeline's tag list
    int tagCount = 0;
    QString label;
};

struct SwfHeader
{
    QByteArray signature; // "FWS", "CWS" or "ZWS"
    int version = 0;
    quint32 fileLength = 0; // declared uncompressed length, header included
    QRect frameSize; // stage in twips (20 to a pixel)
    double frameRate = 0; // frames per second
    quint16 headerFrameCount = 0;
};

// The decoded container: header, every top-level tag and the main timeline's frames.
// Character definitions stay raw here; the engine decodes them on demand.
struct SwfMovie
{
    SwfHeader header;
    QByteArray body; // decompressed bytes from offset 8 (frame size onwards)
    QVector<SwfTag> tags; // top-level tags, in file order, End excluded
    QVector<SwfFrame> frames; // main timeline, one per ShowFrame
    QColor background = Qt::white;
    QHash<quint16, int> definitions; // character id -> index into tags

    QByteArrayView payload(const SwfTag &tag) const
    {
        return QByteArrayView(body).sliced(tag.offset, tag.length);
    }
};
