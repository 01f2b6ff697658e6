#pragma once

// The classic virtual-key codes of the keys that carry a name rather than a character.
namespace VirtualKeys {
// Backspace, Tab, Enter, the modifiers, Escape, Space, the arrows and the editing keys; 0 for
// any other Qt key.
int namedKey(int qtKey);
} // namespace VirtualKeys
