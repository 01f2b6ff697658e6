#pragma once

#include <QStringList>

#include <optional>

// The address history, URL.ini in the program's folder: section "URL", "number" = n and the
// entries under the keys "0" to n-1. Keys at n and above are never read, and stay in the file.
namespace AddressHistory {

// Longest entry read, in bytes less one (longer ones arrive cut).
inline constexpr int entryBuffer = 500;

// The entries, or nullopt when the file is there but holds no usable count ("number" missing,
// -1, or outside 16 bits). No file at all is an empty history. A missing entry key gives "".
std::optional<QStringList> read();

// Writes the entries and their count; an empty history first empties the section. Other
// sections, and keys at the count and above, are left as they are.
bool write(const QStringList &entries);

// The text the history shows when it cannot be read.
QString unreadableMessage();

} // namespace AddressHistory
