#pragma once

#include <string>

// 表 (U+8868): the trail byte of its Shift-JIS form is the backslash, the classic trap of
// path code that splits on "\" without stepping over lead bytes.
inline const std::string hyo_cp932 = "\x95\x5C";
inline const std::string hyo_utf8 = "\xE8\xA1\xA8";
