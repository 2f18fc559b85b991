/*
 * Builds five rows, a label beside a drop-down of tools, from one table that ties a modifier's key
 * text to its setting, default tool and choice of tools. A list fills itself from its row and
 * selects the stored id, or the row's default when nothing is stored. A later choice goes to the
 * matching key entry of the tool data and to the same setting. The panel sizes the rows from the
 * GUI scale, both on a resize and on a scale change.
 */
#include "app/panels/tool/modifier_click_panel.h"

#include "app/base/app_text.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/tools/key_data.h"
#include "paint/tools/tool_data.h"

using namespace paint;

namespace {

// Tool ids in the order the menu shows them. An id used here needs an entry in kToolItems, or its
// menu item gets an empty text.
const int kCtrlItems[] = {0, 36, 1100, 3, 40, 4, 1, 9, 21, 22};
const int kCtrlAltItems[] = {0, 37, 50, 36, 1100, 3, 40, 4, 9, 21, 22};
const int kAltItems[] = {0, 36, 1100, 11, 1, 10, 18, 20, 9, 21, 22, 26};
const int kAltSpaceItems[] = {0, 37, 50, 36, 1100, 1, 10, 18, 20, 9, 21, 22, 26};
const int kMuhenkanItems[] = {0, 37, 50, 36, 1100, 11, 1, 10, 18, 20, 9, 21, 22, 26};

// Expands to two initialisers, the array and its length, so item_count follows an edit of the list
// (10 for kCtrlItems). It works on true arrays, not on pointers.
#define KV_ITEMS(a) a, int(sizeof(a) / sizeof(a[0]))
// The constructors below pick their row by position, so the order here must match theirs. A
// default must also be among the row's items, as 36 is in kCtrlItems.
const modifier_click_row kRows[5] = {
    {"ctrl", "ctrl", "ctrl", "ctrl_click1", 36, KV_ITEMS(kCtrlItems)},
    {"ctrl+alt", "ctrl+alt", "ctrl_alt", "ctrl_alt_click1", 37, KV_ITEMS(kCtrlAltItems)},
    {"alt", "alt", "alt", "alt_click1", 11, KV_ITEMS(kAltItems)},
    {"alt+space", "alt+space", "alt space", "alt_space_click1", 10, KV_ITEMS(kAltSpaceItems)},
    {"無変換", "muhenkan", "muhenkan", "muhenkan_click1", 11, KV_ITEMS(kMuhenkanItems)},
};
#undef KV_ITEMS

struct tool_item {
    int id;
    const char* japanese;
    const char* english;
};

const tool_item kToolItems[] = {
    {0, "なし", "none"},
    {1, "手のひら", "hand"},
    {3, "消しゴム", "erase"},
    {4, "移動", "move"},
    {9, "ズーム", "zoom"},
    {10, "回転", "rotate"},
    {11, "スポイト", "spuit"},
    {18, "回転2", "rotate2"},
    {20, "回転 傾き", "rotate3"},
    {21, "ズーム 傾き", "zoom3"},
    {22, "拡縮回転", "rotate zoom"},
    {26, "マルチタッチ風", "rotate4"},
    {36, "ﾚｲﾔｰ選択", "sel layer"},
    {37, "ブラシサイズ1", "brush size1"},
    {40, "消しゴム系", "erase*"},
    {50, "ブラシサイズ2", "brush size2"},
    {1100, "ﾚｲﾔｰ選択(フォルダ内)", "sel layer2"},
};

QString item_text(int id)
{
    for (const tool_item& item : kToolItems)
        if (item.id == id)
            return qt_text(item.japanese, item.english);
    return {};
}

}  // namespace

// The base keeps a reference to the row, not a copy, so a row must outlive its list; kRows has
// static storage.
CModifierClickList::CModifierClickList(const modifier_click_row& r) : row(r)
{
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 100, 20);
    for (int i = 0; i < row.item_count; ++i)
        add_item(item_text(row.items[i]), row.items[i]);
    ready = true;
    select_id(config_get_int_or_default(get_main_config(), row.setting, row.default_tool));
}

void CModifierClickList::on_select(int id)
{
    // Without tool data or a matching key entry the choice still reaches the settings below.
    if (c_tool_data* data = get_tool_data())
        if (c_key_data* entry = data->find_key_data(row.key_text, TOOL_NONE, 0))
            entry->temp_tool = id;
    config_set_int(get_main_config(), row.setting, id);
}

CtrlClick1::CtrlClick1() : CModifierClickList(kRows[0]) {}
CtrlAltClick1::CtrlAltClick1() : CModifierClickList(kRows[1]) {}
AltClick1::AltClick1() : CModifierClickList(kRows[2]) {}
AltSpaceClick::AltSpaceClick() : CModifierClickList(kRows[3]) {}
MuhenkanClick1::MuhenkanClick1() : CModifierClickList(kRows[4]) {}

Key1Ctrl::Key1Ctrl()
{
    // Same order as kRows, because the loop below pairs label i from the table with list i.
    lists[0] = new CtrlClick1;
    lists[1] = new CtrlAltClick1;
    lists[2] = new AltClick1;
    lists[3] = new AltSpaceClick;
    lists[4] = new MuhenkanClick1;
    for (int i = 0; i < 5; ++i) {
        labels[i] = new KVLabel(qt_text(kRows[i].label_ja, kRows[i].label_en), this);
        lists[i]->setParent(this);
    }
}

void Key1Ctrl::on_resize(int w, int)
{
    // Percentages of the scale with integer division: at 150 the label is 82 wide and a row 30
    // high, so rows start at 2, 32, 62, 92 and 122.
    const int s = scale, label_w = s * 55 / 100, r = s * 20 / 100;
    for (int i = 0; i < 5; ++i) {
        labels[i]->setGeometry(0, 2 + i * r, label_w, r);
        lists[i]->setGeometry(label_w, 2 + i * r, w - label_w, r);
    }
}

void Key1Ctrl::on_gui_scale(int percent)
{
    scale = percent;
    // A new scale need not change the panel's own size, so the rows are placed again here.
    on_resize(width(), height());
}
