#pragma once
// Which text a layer's name field holds when its record has no Unicode block. The program and
// older programs of its kind write code page 932 there, ImageMagick writes UTF-8, and many names
// are well formed in both. The reading taken is the one that gives text a person writes:
//
//   field                                       code page 932 reading    UTF-8 reading   taken
//   ASCII alone                                 the same text            the same text   either
//   not UTF-8 (most code page 932 text)         the name                 -               932
//   not code page 932 ("フォルダ", Korean)      -                        the name        UTF-8
//   a UTF-8 character outside the scripts       "燿ア"                   "ࠃA"            932
//     people write names in
//   half-width katakana beside full-width       "ﾚｲﾔｰ" mixed in kanji    "レイヤー"      UTF-8
//     characters, after a Latin letter, or      "Cafﾃｩ", "ﾐ｡ﾐｻﾐｾﾐｹ"       "Café", "Слой"  UTF-8
//     around a "｡", "｢", "｣" or "､"
//   two or more rarely used characters (second  three such kanji         "背景"          UTF-8
//     level kanji, extensions, symbols) that
//     the UTF-8 reading of two or more
//     characters has fewer of
//   everything else: whole words of full-width  "凜々", "ﾎｼ"             "?X", "μ"       932
//     text and half-width katakana
#include <string>

namespace paint {

// True when the field is to be read as UTF-8, false for code page 932 (the table above).
bool name_field_is_utf8(const std::string& field);

}  // namespace paint
