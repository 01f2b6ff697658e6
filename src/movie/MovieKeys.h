#pragma once

class QKeyEvent;

// Keys as the movie's scripts know them (Key.getCode, Key.isDown, Key.getAscii).
namespace MovieKeys {
// The key code the movies of the era use (the desktop's virtual-key numbers); 0 for a key
// they have no code for.
int keyCode(const QKeyEvent &event);
// The character code of the key (13 for Enter, 27 for Escape, ...); 0 for none.
int ascii(const QKeyEvent &event);
} // namespace MovieKeys
