#pragma once
// The dress-up export command: the application's save dialog (key "file_dialog") chooses the
// output name, and every combination of the picture's dress-up groups is written beside it.
namespace paint {

class Pic;
class c_kv_save_dialog;

// Nothing when cancelled; "ファイルの保存に失敗しました" when a page or an image could not be
// written (the export stops there).
void export_kisekae(Pic* picture);

// The application's save dialog with the remembered folder "file_dialog.dir".
c_kv_save_dialog& application_file_dialog();

}  // namespace paint
