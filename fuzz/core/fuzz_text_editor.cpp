// Text pasted into the program's text editor and any sequence of edits, undos and redos over it:
// the document always reads as the same edits made on a plain string (line breaks of any kind
// one "\n"), its item positions stay in order and within the document, and undoing everything
// gives back the empty document.
#include <QApplication>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/cedit/cedit.h"

namespace {

QString normalised(const QString& text)
{
    QString out = text;
    out.replace("\r\n", "\n");
    out.replace('\r', '\n');
    return out;
}

void check(kvedit::CEdit& editor, const QString& model)
{
    const int length = kvedit::total_length(&editor);
    if (length != model.size() || kvedit::range_text(&editor, 0, length) != model)
        __builtin_trap();
    editor.layout();
    int position = 0;
    for (const kvedit::CItem* item : editor.items) {
        if (item->start != position)
            __builtin_trap();
        position += item->length();
    }
    if (!editor.items.back()->is_end_marker() || editor.caret < 0 || editor.caret > length)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte splits the input into the pasted text and the edit script.
    const size_t text_size = std::min<size_t>(data[0], size - 1);
    const QString pool = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<int>(text_size));
    kvedit::CEdit editor;
    editor.resize(200, 100);
    std::vector<QString> undo{QString()};
    std::vector<QString> redo;
    QString model;
    for (size_t i = 1 + text_size; i + 4 <= size; i += 4) {
        // The editor forgets its oldest records beyond its limit, the model never does.
        if (undo.size() > static_cast<size_t>(editor.undo_limit))
            break;
        const int kind = data[i] % 4;
        const int length = model.size();
        const int a = data[i + 1] % (length + 1);
        const int b = data[i + 2] % (length + 1);
        const int lo = std::min(a, b), hi = std::max(a, b);
        if (kind == 0 || kind == 3) {
            const QString piece = kind == 0 ? pool.mid(data[i + 3] % (pool.size() + 1)) : QString();
            kvedit::insert_text(&editor, a, b, piece);
            model = model.left(lo) + normalised(piece) + model.mid(hi);
            undo.push_back(model);
            redo.clear();
        } else if (kind == 1 && undo.size() > 1) {
            editor.undo();
            redo.push_back(undo.back());
            undo.pop_back();
            model = undo.back();
        } else if (kind == 2 && !redo.empty()) {
            editor.redo();
            undo.push_back(redo.back());
            redo.pop_back();
            model = undo.back();
        }
        check(editor, model);
    }
    while (!editor.undo_stack.empty())
        editor.undo();
    check(editor, QString());
    return 0;
}
