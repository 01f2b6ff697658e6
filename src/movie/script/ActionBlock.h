#pragma once

#include <QByteArray>
#include <QVector>

// One block of action bytecode (a DoAction, a button condition's actions, ...) with the version
// of the movie it came from: the version decides how its values convert.
struct ActionBlock
{
    QByteArray code;
    int swfVersion = 0;
};

using ActionBlocks = QVector<ActionBlock>;
