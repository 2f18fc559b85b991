/*
 * Picks the Japanese or English text by the language flag and converts it for the program or for
 * Qt.
 */
#include "app/app_text.h"

#include "platform/cp932.h"

unsigned char ui_language_japanese = 1;

namespace paint {

std::string ui_text(const char* japanese, const char* english)
{
    return kvplatform::utf8_to_cp932(ui_language_japanese ? japanese : english);
}

QString ui_qtext(const char* japanese, const char* english)
{
    // Passing through code page 932 gives the same characters as ui_text.
    return cp932_qtext(ui_text(japanese, english));
}

QString cp932_qtext(const std::string& text)
{
    return QString::fromStdString(kvplatform::cp932_to_utf8(text));
}

}  // namespace paint
