/*
 * Picks interface texts by language and converts between the program's code page 932 strings and
 * Qt strings, with UTF-8 as the step between.
 */
#include "app/base/app_text.h"

#include <QFileInfo>

#include "platform/cp932.h"

unsigned char ui_language_japanese = 1;
unsigned char interface_language_english = 0;

namespace paint {

std::string ui_text(const char* japanese, const char* english)
{
    return kvplatform::utf8_to_cp932(ui_language_japanese ? japanese : english);
}

QString qt_text(const char* japanese, const char* english)
{
    // Goes straight from UTF-8 to Qt, so characters that code page 932 lacks are kept.
    return QString::fromUtf8(ui_language_japanese ? japanese : english);
}

QString from_program(const std::string& text)
{
    return QString::fromStdString(kvplatform::cp932_to_utf8(text));
}

std::string to_program(const QString& text)
{
    return kvplatform::utf8_to_cp932(text.toStdString());
}

std::string to_program_name(const QString& text)
{
    return kvplatform::utf8_to_cp932_replacing(text.toStdString());
}

std::string chosen_folder(const QString& file)
{
    // path() drops the file name and the slash before it: "C:/a/b.png" gives "C:/a", and a bare
    // name gives ".".
    return to_program(QFileInfo(file).path());
}

}  // namespace paint
