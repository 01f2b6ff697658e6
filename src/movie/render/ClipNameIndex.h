#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>

struct DisplayObject;

// A timeline's children by instance name, so that scripts find one among tens of thousands
// without walking the list: folded names to the depths holding them. The edits that place,
// remove, move or rename one object keep it; edits of many at once drop it, and it is built
// again on its next use. A list whose size differs from what it counted is taken as changed.
class ClipNameIndex
{
public:
    void add(int depth, const QString &name);
    void remove(int depth, const QString &name);
    void invalidate();

    // The lowest depth whose object has the name (by `cs`) and is one scripts may address.
    std::optional<int> find(const std::map<int, DisplayObject> &objects, const QString &name,
                            Qt::CaseSensitivity cs,
                            const std::function<bool(const DisplayObject &)> &addressable);

private:
    void rebuild(const std::map<int, DisplayObject> &objects);

    QHash<QString, std::set<int>> m_depths; // by case-folded name
    std::size_t m_count = 0; // objects counted, named or not
    bool m_valid = false;
};
