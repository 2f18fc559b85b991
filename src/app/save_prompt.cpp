/*
 * Writes a picture to its own path or to one chosen in a dialog. The picture takes the folder and
 * name only after the write succeeds, so a cancel or a failed write leaves them as they were.
 */
#include "app/save_prompt.h"

#include "app/app_text.h"
#include "paint/base/file_util.h"
#include "paint/formats/safe_save.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_services.h"
#include "platform/win32_dialogs.h"

namespace paint {

bool save_question_open = false;

save_question_scope::save_question_scope()
{
    save_question_open = true;
}

save_question_scope::~save_question_scope()
{
    save_question_open = false;
}

bool save_picture_for_close(Pic* pic)
{
    if (!pic)
        return false;
    // Joined without a separator, so a stored folder must end in one.
    std::string path = pic->folder + pic->file_name;
    // Either part missing leaves no full path, so the dialog's choice replaces the joined text.
    if (pic->folder.empty() || pic->file_name.empty()) {
        kvplatform::file_dialog_request request;
        request.save = true;
        request.title = ui_text("保存", "Save");
        request.filters.push_back({"PSD", "*.psd"});
        request.filter_index = 1;
        request.default_extension = "psd";
        request.flags = OFN_OVERWRITEPROMPT;
        const std::optional<std::string> chosen = kvplatform::run_file_dialog(request);
        if (!chosen)
            return false;
        path = *chosen;
    }
    if (!save_picture_file(pic, path)) {
        show_message_box(ui_text("保存できませんでした: ", "The picture was not saved: ") + path, 0);
        return false;
    }
    pic->folder = extract_file_path(path);
    pic->file_name = extract_file_name(path);
    return true;
}

}  // namespace paint
