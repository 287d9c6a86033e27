// The browser's physical keys (KeyboardEvent.code: where the key sits, whatever the layout
// prints on it) as the Win32 virtual-key codes the shell's tables expect, and which keys the
// browser must not act on itself.
#pragma once

#include <string_view>

// The virtual-key code of a key, or 0 for a key the program does not know. Keypad digits and
// the decimal point give their navigation keys when Num Lock is off, as on Windows.
int VirtualKeyForWebKey(std::string_view code, bool numLock);

// Whether the browser's own action for a key the program reads is held off: Ctrl+S (the
// browser would save the page), and without Control every key but the function keys (Space and
// the arrows would scroll, Tab move the focus, ' and / start a search). F11 is held off too: the
// page makes itself full screen. Ctrl+V is never held off: the browser hands the clipboard's text
// over in the paste event that is its own action.
bool HoldsOffBrowser(int virtualKey, bool control);
