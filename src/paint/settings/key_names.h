#pragma once
// The key names of the key list file and its page: one name per Windows virtual-key code, in
// code page 932 (the arrows and the full-width backslash are two-byte characters). Every name
// key_name gives reads back to its code through key_code_from_name.
#include <string>

namespace paint {

struct key_binding;

std::string key_name(int key);
// The code of a name, letters in any case; 16, 17 and 18 for "shift", "ctrl" and "alt"; 0 for
// a name the vocabulary does not know.
int key_code_from_name(const std::string& name);
// "Ctrl", "Alt", "Shift" and the key name joined by " + ". A binding naming only modifiers
// is written as its modifiers alone, an empty one as empty text.
std::string key_binding_text(const key_binding& key);

}  // namespace paint
