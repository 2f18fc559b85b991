#include "core/vcvcl/tdialogs.h"

TOpenDialog::TOpenDialog() : record{} {
    record.lStructSize = sizeof(OPENFILENAMEA);
    record.nMaxFile = MAX_PATH;
    record.nMaxFileTitle = MAX_PATH;
}

bool TOpenDialog::run(DWORD flags, BOOL (*dialog)(OPENFILENAMEA*)) {
    char file[MAX_PATH] = {};
    char title[MAX_PATH] = {};
    file_name.copy(file, MAX_PATH - 1);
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
