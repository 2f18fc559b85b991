#pragma once
// The user-interface language and the texts built from a Japanese and English pair.
#include <QString>
#include <string>

// 1 picks the Japanese member of every text pair, 0 the English one; main sets it to 1.
extern unsigned char ui_language_japanese;

namespace paint {

// The member of the pair (both written in UTF-8) that the language picks, as code page 932.
std::string ui_text(const char* japanese, const char* english);
// The same as a Qt string, through the code page 932 converter.
QString ui_qtext(const char* japanese, const char* english);
// An 8-bit (code page 932) text as a Qt string.
QString cp932_qtext(const std::string& text);

}  // namespace paint
