/*
 * Answers for the program folder, the message box and two process-wide flags; the folder is worked
 * out on each call unless an override is set, which is returned unchanged.
 */
#include "paint/seams/app_services.h"

#include "paint/base/utility.h"
#include "platform/cp932.h"

#include <QCoreApplication>
#include <QString>

unsigned char english_ui = 0;
bool save_brush_text_once = false;

namespace {

std::string app_dir_override;

}  // namespace

std::string get_app_dir_string() {
    if (!app_dir_override.empty()) return app_dir_override;
    QString dir = QCoreApplication::applicationDirPath();
    // Converted before the trimming, which looks only for "\": "C:/" ends as "C:".
    dir.replace('/', '\\');
    while (dir.endsWith('\\')) dir.chop(1);
    return kvplatform::utf8_to_cp932(dir.toStdString());
}

void set_app_dir_string(const std::string& dir) { app_dir_override = dir; }

bool show_message_box(const std::string& text, unsigned flags) {
    return native_message_box(text, "Kovral", flags) != 0;
}
