/*
 * Keeps a map from case-folded names to ordered depths in step with a display list it does not
 * own. Edits on an invalid index are dropped, as the rebuild inside find reads the whole list
 * again anyway. find treats the map as a hint and checks the depths it yields against the live
 * objects.
 */
#include "movie/render/ClipNameIndex.h"

#include "movie/render/Timeline.h"

void ClipNameIndex::add(int depth, const QString &name)
{
    if (!m_valid)
        return;
    ++m_count;
    if (!name.isEmpty())
        m_depths[name.toCaseFolded()].insert(depth);
}

void ClipNameIndex::remove(int depth, const QString &name)
{
    if (!m_valid)
        return;
    --m_count;
    if (name.isEmpty())
        return;
    const auto it = m_depths.find(name.toCaseFolded());
    if (it == m_depths.end())
        return;
    it->erase(depth);
    if (it->empty())
        m_depths.erase(it);
}

void ClipNameIndex::invalidate()
{
    m_valid = false;
    m_depths.clear();
    m_count = 0;
}

void ClipNameIndex::rebuild(const std::map<int, DisplayObject> &objects)
{
    m_depths.clear();
    for (const auto &[depth, object] : objects) {
        if (!object.name.isEmpty())
            m_depths[object.name.toCaseFolded()].insert(depth);
    }
    m_count = objects.size();
    m_valid = true;
}

std::optional<int>
ClipNameIndex::find(const std::map<int, DisplayObject> &objects, const QString &name,
                    Qt::CaseSensitivity cs,
                    const std::function<bool(const DisplayObject &)> &addressable)
{
    if (name.isEmpty())
        return std::nullopt;
    // A matching count does not prove the names match, for example after a rename the index was
    // not told of, so the loop below still compares names.
    if (!m_valid || m_count != objects.size())
        rebuild(objects);
    // The first pass may meet a stale depth and rebuild; the second then reads a fresh map, so two
    // passes are enough.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto it = m_depths.constFind(name.toCaseFolded());
        if (it == m_depths.constEnd())
            return std::nullopt;
        bool stale = false;
        // The set is ordered, so the first depth that passes is the lowest.
        for (const int depth : *it) {
            const auto at = objects.find(depth);
            if (at == objects.end() || at->second.name.compare(name, Qt::CaseInsensitive) != 0) {
                stale = true; // an edit the index missed
                break;
            }
            const DisplayObject &object = at->second;
            if (addressable(object) && object.name.size() == name.size() &&
                object.name.compare(name, cs) == 0)
                return depth;
        }
        if (!stale)
            return std::nullopt;
        rebuild(objects);
    }
    return std::nullopt;
}
