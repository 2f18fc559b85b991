/*
 * Assembles the layer panel from controls for the active layer, a command bar and the layer tree,
 * and gives it a popup menu. The menu is built on first use and kept; each opening copies the
 * panel's font into it and reloads both sliders from the settings. The scale setting links the
 * parts: the idle handler applies it to the rows and the shared text format, while the command bar
 * and the menu read it when they are laid out or shown.
 */
#include "kv_devu_qt/panels/llayer_panel.h"

#include "kv_devu_qt/panels/host_calls.h"
#include "kv_devu_qt/panels/ltv_nodes.h"
#include "kv_devu_qt/panels/scale_popup.h"
#include "kv_devu_qt/toolkit/popup_manager.h"

namespace kvdevu {

namespace {

// Code page 932 captions.
constexpr const char* thumbnail_caption = "\x83T\x83\x80\x83l\x83" "C\x83\x8B\x83T\x83" "C\x83Y";  // サムネイルサイズ
constexpr const char* layer_scale_caption =
    "\x83\x8C\x83" "C\x83\x84\x81[\x83p\x83l\x83\x8B \x94{\x97\xA6";  // レイヤーパネル 倍率

// One row of the popup menu: the caption shown and the program command its button is made for.
struct MenuEntry {
    const char* caption;
    int command;
};
constexpr MenuEntry menu_entries[] = {
    {"\x90V\x8BK\x83\x8C\x83" "C\x83\x84\x81[", 1281},                            // 新規レイヤー
    {"\x90V\x8BK\x83x\x83N\x83^\x83\x8C\x83" "C\x83\x84\x81[", 1287},             // 新規ベクタレイヤー
    {"\x83\x8C\x83" "C\x83\x84\x81[\x82\xF0\x95\xA1\x90\xBB", 1282},              // レイヤーを複製
    {"\x83t\x83H\x83\x8B\x83_\x82\xF0\x95\xA1\x90\xBB", 1303},                    // フォルダを複製
    {"\x83t\x83H\x83\x8B\x83_\x82\xF0\x95\xA1\x90\xBB(\x95\x5C\x8E\xA6\x83\x8C\x83"
     "C\x83\x84\x81[\x82\xCC\x82\xDD)",
     1304},                                                                      // フォルダを複製(表示レイヤーのみ)
    {"\x83\x8C\x83" "C\x83\x84\x81[\x82\xF0\x8D\xED\x8F\x9C", 1283},              // レイヤーを削除
    {"\x89\xBA\x82\xCC\x83\x8C\x83" "C\x83\x84\x81[\x82\xC6\x8C\x8B\x8D\x87", 1284},  // 下のレイヤーと結合
};

// The command bar's buttons in child order.
constexpr int bar_commands[5] = {1281, 1283, 1337, 1363, 1364};

// Changes the height alone, keeping position and width.
void set_height_of(LControl& c, float h) { c.set_rect({c.x, c.y, c.width, h}); }

}  // namespace

// ---- Command bar ----------------------------------------------------------------------------

LayerCmdCtrl::LayerCmdCtrl() {
    for (int i = 0; i < 5; ++i) {
        // A button's index equals its command's index in bar_commands, and layout picks the
        // buttons by that index.
        buttons[i] = make_cmd_bitmap_button(bar_commands[i]);
        add_child(buttons[i]);
    }
    set_rect({x, y, 100, 20});
}

// Places square buttons from the right edge. Each step is the button's side plus the gap to its
// right, and the wide steps set the new folder and down buttons further apart. At scale 1 and
// width 100 the side is 18 and the steps are 19 and 20, so the buttons start at 81, 62, 42, 22 and
// 3. At scale 2 the side is 36 and the gaps grow from 1 and 2 to 4 and 8.
void LayerCmdCtrl::layout(LLayoutContext*) {
    const float s = layer_panel_scale();
    const float side = 18 * s, narrow = side + 3 * s - 2, wide = side + 6 * s - 4;
    // Right to left: delete, new layer, new folder, down, up.
    const int order[5] = {1, 0, 2, 4, 3};
    const float steps[5] = {narrow, narrow, wide, wide, narrow};
    float bx = width;
    for (int k = 0; k < 5; ++k) {
        bx -= steps[k];
        buttons[order[k]]->set_rect({bx, 0, side, side});
    }
}

// ---- Menu -----------------------------------------------------------------------------------

LayerPopupButton::LayerPopupButton() {
    set_label(">");
    set_rect({x, y, 20, 20});
    on_press = [this](LMouseEvent* e) { show_menu(e->x, e->y); };
}

// The container and the format come first because add_entry uses both. The sliders are added after
// the commands and so follow them in the menu.
void LayerPopupButton::build_menu() {
    menu = std::make_shared<LContainer>();
    menu_format = std::make_shared<LTextFormat>(LTextFormat{"", L"Verdana", 12});
    for (const MenuEntry& e : menu_entries) add_entry(e.caption, e.command);
    thumbnail_slider = add_setting_slider_to(*menu, thumbnail_caption, layer_thumbnail_size_key, 20, 200);
    scale_slider = add_scale_slider_to(*menu, layer_scale_caption, layer_panel_scale_key);
}

void LayerPopupButton::add_entry(const char* caption, int command) {
    std::shared_ptr<CmdButton> entry = make_cmd_button(command);
    entry->set_label(caption);
    // With an alpha of 0, the entry's normal fill and frame do not show.
    entry->normal_color = {0, 0, 0, 0};
    entry->frame_color = {0, 0, 0, 0};
    entry->text_format = menu_format;
    menu->add_child(entry);
    // The list is kept beside the child list so that show_menu can resize the entries and count
    // them.
    entries.push_back(entry);
}

void LayerPopupButton::show_menu(float px, float py) {
    if (!menu) build_menu();
    // Family and size are copied into the menu's own format rather than swapping the object, since
    // the entries already hold menu_format and all pick up the change through it. When no format
    // is found, the menu keeps the one it has.
    if (std::shared_ptr<LTextFormat> panel_format = find_text_format("layer_text");
        panel_format && panel_format != menu_format) {
        menu_format->family = panel_format->family;
        menu_format->size = panel_format->size;
    }
    const int thumbnail = host_config_int(layer_thumbnail_size_key, 40);
    const int scale = host_config_int(layer_panel_scale_key, 100);
    // The settings may have changed since the last opening, so the sliders are set anew each time.
    // Unset values count as 40 for the thumbnail size and 100 for the scale.
    thumbnail_slider->set_value(thumbnail);
    scale_slider->set_value(scale);
    const float s = scale / 100.0f;
    for (const std::shared_ptr<CmdButton>& entry : entries) set_height_of(*entry, 20 * s);
    set_height_of(*thumbnail_slider, 20 * s);
    set_height_of(*scale_slider, 20 * s);
    // The press position is relative to the button, so the button's screen position is added to it
    // below.
    const LPoint at = screen_position();
    // The 2 stands for the two sliders, which are not in entries. With seven commands there are
    // nine rows; a spacing of 3 at scale 100 would give 9 * 23 = 207.
    const float h = float(entries.size() + 2) * (menu->spacing() + 20) * s;
    show_popup(menu, {at.x + px, at.y + py}, {400 * s, h});
}

// ---- Panel ----------------------------------------------------------------------------------

LLayerPanel::LLayerPanel() {
    // The controls below that are given this format share one object, so a size change in on_idle
    // or find_text_format reaches them all.
    text_format = std::make_shared<LTextFormat>(LTextFormat{"layer_text", L"Verdana", 12});
    blend_row = std::make_shared<LContainer>();
    blend_row->spacing_ = 0;
    blend_row->dock = 2;
    // The tree is created early but added last, after the rows and the command bar; add_child then
    // hands it to the panel.
    auto tree = std::make_shared<ActivePic_LayerTreeView>();

    popup_button = std::make_shared<LayerPopupButton>();
    popup_button->dock = 3;
    popup_button->text_format = text_format;
    blend_row->add_child(popup_button);
    auto blend_list = std::make_shared<ActiveLayerBlendModeList>();
    blend_list->dock = 5;
    blend_list->text_format = text_format;
    blend_row->add_child(blend_list);
    add_child(blend_row);

    opacity_slider = std::make_shared<ActiveLayerOpacitySlider>();
    opacity_slider->dock = 2;
    opacity_slider->text_format = text_format;
    add_child(opacity_slider);
    protect_check = std::make_shared<ActiveLayerParamCheck>(32);
    protect_check->dock = 2;
    protect_check->text_format = text_format;
    add_child(protect_check);
    clipping_check = std::make_shared<ActiveLayerParamCheck>(8);
    clipping_check->dock = 2;
    clipping_check->text_format = text_format;
    add_child(clipping_check);
    command_bar = std::make_shared<LayerCmdCtrl>();
    command_bar->dock = 4;
    add_child(command_bar);
    tree->dock = 5;
    add_child(tree);
    spacing_ = 2;
    request_layout();
}

// At 150 the rows become 30 high and the text 18. The popup button only gets a new width here and
// keeps its height. The command bar's height is set as well, but its button sizes come from the
// scale that its own layout reads.
void LLayerPanel::on_idle(const LIdleEvent*) {
    const int p = host_config_int(layer_panel_scale_key, 100);
    if (p == scale) return;
    scale = p;
    const float s = p / 100.0f;
    popup_button->set_rect({popup_button->x, popup_button->y, 20 * s, popup_button->height});
    for (LControl* row : {static_cast<LControl*>(blend_row.get()), static_cast<LControl*>(opacity_slider.get()),
                          static_cast<LControl*>(clipping_check.get()), static_cast<LControl*>(protect_check.get()),
                          static_cast<LControl*>(command_bar.get())})
        set_height_of(*row, 20 * s);
    text_format->size = 12 * s;
    request_layout();
    invalidate_layout();
}

std::shared_ptr<LTextFormat> LLayerPanel::find_text_format(std::string) {
    // Integer arithmetic drops the fraction: 130 gives 1560 / 100, which is 15. Reading the
    // setting here gives the caller the current size without waiting for an idle tick.
    text_format->size = host_config_int(layer_panel_scale_key, 100) * 12 / 100;
    return text_format;
}

}  // namespace kvdevu
