/*
 * Answers what a menu entry or button shows for a command id. The texts and the checkable ids come
 * from fixed tables here. The checked state comes from the dispatcher, and the shortcuts from the
 * configuration's command table, which is read anew on each call.
 */
#include "app/command_texts.h"

#include <algorithm>
#include <iterator>

#include "app/app_text.h"
#include "app/command_dispatcher.h"
#include "paint/settings/cmd_info_list.h"
#include "paint/settings/config.h"
#include "platform/cp932.h"

namespace {

struct text_pair {
    int id;
    const char* japanese;
    const char* english;
};

// The texts the tool box bar, the command buttons and the color menu show.
const text_pair texts[] = {
    {0x8201, "新規", "new"},
    {0x8202, "開く", "open"},
    {0x8203, "保存", "save"},
    {0x8204, "名前を付けて保存", "save as"},
    {0x8301, "取り消し", "undo"},
    {0x8302, "やり直し", "redo"},
    {0x8B12, "ズームイン", "zoomin"},
    {0x8B13, "ズームアウト", "zoomout"},
    {0x8B14, "等倍", "100%"},
    {0x8B17, "回転リセット", "reset rotate"},
    {0x9051, "前景色、背景色 連動", "link color"},
    {0x9052, "連動 H", "link H"},
    {0x9053, "連動 S", "link S"},
    {0x9054, "連動 V", "link V"},
};

// Says only that an entry can carry a check mark. The state itself is worked out in
// is_command_checked, so a new checkable id needs a case there too.
const int checkable_ids[] = {0x8538, 0x8570, 0x8613, 0x8B20, 0x8B21, 0x8B22, 0x8B24, 0x8B26, 0x8B27,
                             0x9045, 0x9051, 0x9052, 0x9053, 0x9054, 0x9055, 0x9069, 0x906A, 0x9071,
                             0x9075, 0x907A, 0x9082, 0x9083, 0x908B, 0x90A0, 0x90A1, 0x90A2, 0x90A3,
                             0x90B0, 0x90B3, 0x90B4, 0x90B5, 0x90B6, 0x90B7, 0x90B8, 0x90B9, 0x90BA,
                             0x90C0, 0x90C1, 0x90C2, 0x90C3, 0x90C4, 0x90C7, 0x90CA, 0x90CB, 0x90CC,
                             0x90D0, 0x90D1, 0x90D2, 0x90D3, 0x90D4, 0x90E0, 0x90E4, 0x90ED};

QString key_text(int vk)
{
    // Virtual keys 112 to 123 are F1 to F12: 116 gives 116 - 111 = 5, so "F5".
    if (vk >= 112 && vk <= 123)
        return "F" + QString::number(vk - 111);
    switch (vk) {
    case 8: return "Backspace";
    case 9: return "Tab";
    case 13: return "Enter";
    case 27: return "Esc";
    case 32: return "Space";
    case 33: return "PgUp";
    case 34: return "PgDown";
    case 35: return "End";
    case 36: return "Home";
    case 45: return "Insert";
    case 46: return "Delete";
    // Letter and digit keys have their ASCII code as virtual key, so 90 gives "Z".
    default: return QString(QChar(vk & 0xFF));
    }
}

QString combination_text(const paint::key_binding& key)
{
    QString text;
    // Empty until a modifier has been written, so a bare key gets no leading plus: Ctrl, Shift and
    // 90 give "Ctrl+Shift+Z", 116 alone gives "F5".
    QString separator;
    if (key.ctrl) {
        text += separator + "Ctrl";
        separator = "+";
    }
    if (key.shift) {
        text += separator + "Shift";
        separator = "+";
    }
    if (key.alt) {
        text += separator + "Alt";
        separator = "+";
    }
    return text + separator + key_text(key.vk);
}

}  // namespace

QString get_command_text(int id)
{
    for (const text_pair& pair : texts)
        if (pair.id == id)
            return QString::fromStdString(kvplatform::cp932_to_utf8(paint::ui_text(pair.japanese, pair.english)));
    return "???";
}

bool is_command_checkable(int id)
{
    return std::find(std::begin(checkable_ids), std::end(checkable_ids), id) != std::end(checkable_ids);
}

bool is_command_checked_for_menu(int id)
{
    return paint::is_command_checked(id);
}

void get_command_shortcuts(QList<QKeySequence>& list, int id)
{
    const paint::c_config* config = get_config();
    const paint::c_cmd_info_list* table = config ? config->command_table() : nullptr;
    if (!table)
        return;
    for (int i = 0; i < table->items.size(); ++i) {
        const paint::c_cmd_info* info = table->items[i];
        if (info->id != id)
            continue;
        // A hold command adds no shortcut, and the search ends here too: the first entry with the
        // id decides.
        if (info->hold)
            return;
        // Appends to what the list already holds; a slot with neither key nor modifier is skipped.
        for (const paint::key_binding& key : info->key)
            if (key.vk || key.alt || key.ctrl || key.shift)
                list.append(QKeySequence(combination_text(key), QKeySequence::NativeText));
        return;
    }
}
