#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVector>

// The frame actions a non-scripted movie relies on. Everything else in a DoAction is skipped;
// at the first stack-based operation the rest of its block is dropped rather than guessed.
struct FrameAction
{
    enum class Kind { Stop, Play, NextFrame, PreviousFrame, GotoFrame, GotoLabel, SetTarget };
    Kind kind = Kind::Stop;
    int frame = 0; // GotoFrame, 0-based
    QString text; // GotoLabel label, SetTarget path

    bool operator==(const FrameAction &) const = default;
};

using ActionList = QVector<FrameAction>;

// DoAction body (tag 12); an empty body is an empty list.
ActionList parseDoAction(QByteArrayView payload, int swfVersion);
