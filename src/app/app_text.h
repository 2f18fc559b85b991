#pragma once
// The user-interface language and the texts built from a Japanese and English pair.
#include <string>

// 1 picks the Japanese member of every text pair, 0 the English one; main sets it to 1.
extern unsigned char ui_language_japanese;

namespace paint {

// The member of the pair (both written in UTF-8) that the language picks, as code page 932.
std::string ui_text(const char* japanese, const char* english);

}  // namespace paint
