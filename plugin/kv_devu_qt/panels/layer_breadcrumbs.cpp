/*
 * Shows the active layer's folder path as a row of entries, with arrows that open popup lists of
 * layers. Notifications about the active layer or picture rebuild the entries from the layer
 * upwards, and layout places them in reverse so the outermost folder comes first. Only layer ids
 * are stored; names and states are asked for when measuring or painting. Clicking a popup line
 * selects its layer, opens the folders above it, scrolls the current tree to it and closes the
 * popups.
 */
#include "kv_devu_qt/panels/layer_breadcrumbs.h"

#include <algorithm>

#include "kv_devu_qt/panels/host_calls.h"
#include "kv_devu_qt/panels/layer_tree_view.h"
#include "kv_devu_qt/panels/ltv_nodes.h"
#include "kv_devu_qt/toolkit/lgraphics.h"
#include "kv_devu_qt/toolkit/popup_manager.h"

namespace kvdevu {

namespace {

const LColor active_fill{0.6f, 0.6f, 1.0f, 0.7f};
const LColor ancestor_fill{0, 0, 1, 0.1f};
const LColor text_colour{0, 0, 0, 1};
const LColor hidden_text_colour{0, 0, 0, 0.5f};
const LColor arrow_colour{0, 0, 0.1f, 1};
const LColor frame_colour{0.2f, 0.2f, 0.3f, 0.3f};

// Active means active within the layer's own picture, which need not be the active picture.
bool is_active_layer(int layer) { return picture_active_layer(layer_picture(layer)) == layer; }

void draw_arrow_button(LControl& button, LGraphics* g) {
    const std::shared_ptr<LTextFormat> format = button.find_text_format("layer_text");
    g->draw_text(">", {0, -1, button.width, button.height}, arrow_colour, 1, format.get());
    g->draw_rect({2, 2, button.width - 4, button.height - 4}, frame_colour);
}

// A dress-up part: a name holding "@" or "|".
bool is_dress_up_part(const std::string& name) { return name.find_first_of("@|") != std::string::npos; }

// Runs a tree's pending layout now, so that node positions are current (a folder just opened
// has not placed its children yet).
void settle_layout(LControl& c, LGraphics* g) {
    // Returns at once if nothing is pending, so calling it before every position read costs
    // little.
    if (c.layout_valid) return;
    LayoutLock lock(&c);
    // Set before the pass, so nothing here overwrites what the layout itself does to the flag.
    c.layout_valid = true;
    LLayoutContext ctx{g};
    c.layout(&ctx);
}

}  // namespace

// ---- Bar ------------------------------------------------------------------------------------

LayerBreadcrumbs::LayerBreadcrumbs() {
    root_button = std::make_shared<RootPopupButton>(this);
    add_child(root_button);
}

void LayerBreadcrumbs::remove_all_children() {
    // Goes through items instead of the full child list, so root_button stays attached when
    // set_path rebuilds the bar.
    for (const std::shared_ptr<Item>& item : items) remove_child(item);
    items.clear();
}

void LayerBreadcrumbs::set_path(int layer) {
    remove_all_children();
    // For layer C in folder B in folder A, items becomes C, B, A. An invalid layer ends the loop
    // at once and leaves just the root button.
    for (int id = layer; is_layer_valid(id); id = parent_folder(id)) {
        auto item = std::make_shared<Item>(id, this);
        add_child(item);
        items.push_back(item);
    }
    request_layout();
}

void LayerBreadcrumbs::layout(LLayoutContext* ctx) {
    const float s = layer_panel_scale();
    root_button->set_rect({0, 0, 20 * s, 20 * s});
    float x = 20 * s;
    const std::shared_ptr<LTextFormat> format = find_text_format("layer_text");
    // Runs backwards because items starts with the innermost layer. At scale 1, with A's name
    // measuring 30, A starts at 20 and is 54 wide, so B starts at 74.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Item& item = **it;
        // Without graphics nothing can be measured, and each entry gets only its fixed 24 * s.
        const float measured =
            ctx && ctx->graphics ? ctx->graphics->measure_text(layer_name(item.layer_id), {width, height}, format.get()).width
                                 : 0;
        // Of the 24 units, 20 are the arrow strip that Item::layout sets aside and 4 are room
        // around the text.
        const float w = 24 * s + measured;
        item.set_rect({x, 0, w, height});
        x += w;
    }
}

void LayerBreadcrumbs::on_active_layer_changed(int new_id, int) {
    layer_id = new_id;
    set_path(new_id);
    invalidate();
}

void LayerBreadcrumbs::on_active_picture_changed(int picture) {
    layer_id = picture_active_layer(picture);
    set_path(layer_id);
    invalidate();
}

void LayerBreadcrumbs::on_layer_property_changed(const KvLayerPropertyChange& change) {
    const auto on_path = [&](const std::shared_ptr<Item>& item) { return item->layer_id == change.layer_id; };
    // Only a rename of a layer on the shown path matters here, since entry widths depend on the
    // names; other property changes are dropped.
    if (!change.name || std::none_of(items.begin(), items.end(), on_path)) return;
    request_layout();
    invalidate();
}

void LayerBreadcrumbs::show_list(const std::vector<int>& layers, LPoint position) {
    const float s = layer_panel_scale();
    for (int layer : layers) {
        auto line = std::make_shared<PopupItem>(layer, this);
        line->set_rect({line->x, line->y, line->width, 20 * s});
        popup->add_child(line);
    }
    // Each line counts 23 units and the list 10 more: four layers at scale 1 give a height of 102,
    // an empty list 10.
    show_popup(popup, position, {200 * s, (float(layers.size()) * 23 + 10) * s});
}

void LayerBreadcrumbs::show_root_popup() {
    popup = std::make_shared<LPopupContainer>();
    popup->owner = this;
    const LPoint at = screen_position();
    const int picture = layer_picture(layer_id);
    // An invalid picture gives an empty list, so the popup still opens, without lines.
    show_list(is_picture_valid(picture) ? layers_under(picture, -1) : std::vector<int>{}, {at.x, at.y + 20});
}

void LayerBreadcrumbs::show_child_popup(Item* item, LPoint position) {
    if (!item) return;
    // A fresh container for each opening, so lines from an earlier list are not mixed with the new
    // ones.
    popup = std::make_shared<LPopupContainer>();
    popup->owner = this;
    show_list(child_layers(item->layer_id), position);
}

void LayerBreadcrumbs::scroll_to_layer(int layer) {
    LayerTreeView* tree = current_tree;
    if (!tree) return;
    const std::shared_ptr<LGraphics> g = tree->get_graphics();
    // The tree is settled before its body, and both before any position is read: folders opened
    // just before this call would otherwise leave old coordinates.
    settle_layout(*tree, g.get());
    settle_layout(*tree->body, g.get());
    std::shared_ptr<LControl> node;
    if (is_folder(layer)) {
        node = tree->folder_node(layer);
    } else {
        node = tree->layer_node(layer);
    }
    float top = node->y;
    // node->y is relative to its parent, so a nested node needs the parent's place in the tree
    // added and the parent's scrolling taken off.
    if (LControl* parent = node->parent; parent && parent != tree)
        top = parent->position_in(tree).y + node->y - parent->scroll_y;
    tree->scroll_pos_x = tree->body->scroll_x;
    // top is measured from the tree's visible edge, so the current scroll is added back. With a
    // body at 0 scrolled by 100 and a node at 140 in it, top is 40 and the target is 140 again.
    tree->scroll_pos_y = tree->body->scroll_y + top;
    tree->update_scroll();
}

// ---- Entries --------------------------------------------------------------------------------

LayerBreadcrumbs::Item::Item(int layer, LayerBreadcrumbs* bar) : owner(bar), layer_id(layer) {
    title = std::make_shared<Title>(layer);
    add_child(title);
    // Plain layers have no arrow, so child_button stays null and layout has to test it.
    if (!is_folder(layer)) return;
    child_button = std::make_shared<PopupChildButton>(this, layer);
    add_child(child_button);
}

void LayerBreadcrumbs::Item::layout(LLayoutContext*) {
    const float w20 = 20 * layer_panel_scale();
    // The arrow strip is left free even for a plain layer: an entry 54 wide at scale 1 has a title
    // 34 wide.
    title->set_rect({0, 0, width - w20, height});
    if (child_button) child_button->set_rect({width - w20, 0, w20, height});
}

void LayerBreadcrumbs::Item::Title::on_paint(LGraphics* g) {
    if (is_active_layer(layer_id)) g->fill_rect({0, 0, width, height}, active_fill);
    const std::shared_ptr<LTextFormat> format = find_text_format("layer_text");
    g->draw_text(layer_name(layer_id), {2, 0, width, height}, text_colour, 0, format.get());
}

void LayerBreadcrumbs::Item::Title::on_left_down(LMouseEvent*) { select_layer(layer_id); }

void LayerBreadcrumbs::Item::PopupChildButton::on_paint(LGraphics* g) { draw_arrow_button(*this, g); }

void LayerBreadcrumbs::Item::PopupChildButton::on_left_down(LMouseEvent*) {
    const LPoint p = screen_position();
    // The popup is placed from the button's screen position, because it has a window of its own.
    item->owner->show_child_popup(item, {p.x + 20, p.y + 20});
}

void LayerBreadcrumbs::RootPopupButton::on_paint(LGraphics* g) { draw_arrow_button(*this, g); }

void LayerBreadcrumbs::RootPopupButton::on_left_down(LMouseEvent*) { owner->show_root_popup(); }

// ---- Popup lines ----------------------------------------------------------------------------

LayerBreadcrumbs::PopupItem::PopupItem(int layer, LayerBreadcrumbs* bar) : owner(bar), layer_id(layer) {
    eye = std::make_shared<LayerVisibleButton>(layer);
    add_child(eye);
    title = std::make_shared<Title>(layer, this);
    add_child(title);
}

void LayerBreadcrumbs::PopupItem::layout(LLayoutContext*) {
    const float h = height;
    eye->set_rect({2, 2, h, h});
    // Starts past the square eye button: with a line height of 20 the title begins at 24.
    title->set_rect({eye->width + 4, 0, width, h});
}

void LayerBreadcrumbs::PopupItem::Title::on_paint(LGraphics* g) {
    const int active = picture_active_layer(active_picture());
    // Tints the line if its layer is a folder above the active layer. The walk starts at the
    // parent, so the active layer itself gets only active_fill below.
    for (int f = parent_folder(active); is_layer_valid(f); f = parent_folder(f)) {
        if (f != layer_id) continue;
        g->fill_rect({0, 0, width, height}, ancestor_fill);
        break;
    }
    if (is_active_layer(layer_id)) g->fill_rect({0, 0, width, height}, active_fill);
    const std::shared_ptr<LTextFormat> format = find_text_format("layer_text");
    g->draw_text(layer_name(layer_id), {0, 0, width, height}, layer_visible(layer_id) ? text_colour : hidden_text_colour,
                 0, format.get());
}

void LayerBreadcrumbs::PopupItem::Title::on_left_down(LMouseEvent*) {
    select_layer(layer_id);
    // A hidden layer is shown on selection only if the host state is nonzero and its name has one
    // of the marks; otherwise it stays hidden.
    if (host_app_state(6, 0) != 0 && !layer_visible(layer_id) && is_dress_up_part(layer_name(layer_id)))
        set_layer_property(layer_id, 1, 1);
    // Opens each closed folder above the layer, but not the layer itself if it is a folder. 64 is
    // the folder_open bit of KvLayerPropertyChange.
    for (int f = parent_folder(layer_id); is_layer_valid(f); f = parent_folder(f)) {
        if (is_closed_folder(f)) set_layer_property(f, 64, 1);
    }
    // Comes after the folders are opened, because scroll_to_layer settles the tree's layout and
    // reads the node's position from it.
    item->owner->scroll_to_layer(layer_id);
    close_popups();
}

}  // namespace kvdevu
