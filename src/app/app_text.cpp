#include "app/app_text.h"

#include "platform/cp932.h"

unsigned char ui_language_japanese = 1;

namespace paint {

std::string ui_text(const char* japanese, const char* english)
{
    return kvplatform::utf8_to_cp932(ui_language_japanese ? japanese : english);
}

}  // namespace paint
