#pragma once

#include <QList>
#include <QString>

// The languages are the ".ini" files of the program's "Language" folder; there is no other list.
namespace LanguageList {

struct Entry
{
    QString name; // the file's base name: what LanguageName holds once it is chosen
    QString displayName; // the file's own name for it, [Language] "2"; "" without one
};

// The ordinary files of the folder whose names end in ".ini" (in any case), in name order. A
// file whose base name is not usable as a language name is left out: it could not be read back
// from the settings, or would lead outside the folder.
QList<Entry> languages();

} // namespace LanguageList
