#include "core/vcvcl/tdialogs.h"

#include "platform/cp932.h"

namespace {

// The longest start of a code page 932 text that fits in `room` bytes without splitting a
// double-byte character.
size_t fitting_length(const std::string& text, size_t room) {
    size_t length = 0;
    while (length < text.size()) {
        const size_t step = kvplatform::is_cp932_lead_byte(static_cast<unsigned char>(text[length])) ? 2 : 1;
        if (length + step > room) break;
        length += step;
    }
    return length;
}

}  // namespace

TOpenDialog::TOpenDialog() : record{} {
    record.lStructSize = sizeof(OPENFILENAMEA);
    record.nMaxFile = MAX_PATH;
    record.nMaxFileTitle = MAX_PATH;
}

bool TOpenDialog::run(DWORD flags, BOOL (*dialog)(OPENFILENAMEA*)) {
    char file[MAX_PATH] = {};
    char title[MAX_PATH] = {};
    // A proposed name longer than the buffer is cut on a character boundary.
    file_name.copy(file, fitting_length(file_name, MAX_PATH - 1));
    record.Flags = flags;
    record.lpstrFile = file;
    record.lpstrFileTitle = title;
    record.lpstrInitialDir = initial_folder.empty() ? nullptr : initial_folder.c_str();
    record.lpstrDefExt = default_extension.c_str();
    const bool chosen = dialog(&record) != FALSE;
    record.lpstrFile = nullptr;
    record.lpstrFileTitle = nullptr;
    if (chosen) file_name = file;
    return chosen;
}

bool TOpenDialog::execute() { return run(OFN_FILEMUSTEXIST, GetOpenFileNameA); }

bool TSaveDialog::execute() { return run(OFN_OVERWRITEPROMPT, GetSaveFileNameA); }
