/*
 * Shows the brush manager's textures as a filtered grid and hands a clicked one to the current
 * brush. The items keep an index, not a texture, and look the texture up through the manager
 * whenever they need it. A chosen folder goes to both the grid and the texture list, while brush
 * notifications come back as repaints that move the red frame.
 */
#include "app/panels/brush/texture_picker.h"

#include <algorithm>

#include "app/base/app_text.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_resources.h"

namespace {

// Null without a manager or for an index past the end; a negative index is not tested, so callers
// pass positions counted from 0.
paint::c_texture_bitmap* texture_at(int index)
{
    paint::c_brush_mgr* mgr = get_brush_mgr();
    return mgr && index < mgr->textures.size() ? mgr->textures[index] : nullptr;
}

}  // namespace

QTextureItem::QTextureItem(int index) : CThumbnailItem(index, paint::texture_thumbnail_side) {}

const paint::c_dib24* QTextureItem::source_thumbnail()
{
    paint::c_texture_bitmap* texture = texture_at(index);
    return texture ? texture->thumbnail() : nullptr;
}

bool QTextureItem::is_current()
{
    const paint::c_brush* brush = current_brush();
    // Without the test of the brush's own texture, a brush with none would match an index whose
    // lookup gives null.
    return brush && brush->texture() && brush->texture() == texture_at(index);
}

void QTextureItem::on_left_down(int, int)
{
    paint::c_brush* brush = current_brush();
    paint::c_texture_bitmap* texture = texture_at(index);
    if (brush && texture)
        brush->set_texture(texture, true);
}

QTextureCtrl::QTextureCtrl() : CThumbnailGrid(paint::texture_thumbnail_side)
{
    if (paint::c_brush_mgr* mgr = get_brush_mgr())
        for (int i = 0; i < mgr->textures.size(); ++i) {
            auto* item = new QTextureItem(i);
            item->setParent(view);
            items.push_back(item);
        }
}

std::string QTextureCtrl::item_folder(int index) const
{
    const paint::c_texture_bitmap* texture = texture_at(index);
    return texture ? texture->folder : std::string();
}

QTextureCtrl2::QTextureCtrl2() : folders(new QComboBox(this)), textures(nullptr), grid(nullptr)
{
    register_brush_ui(this);
    folders->setFocusPolicy(Qt::NoFocus);
    if (paint::c_brush_mgr* mgr = get_brush_mgr())
        fill_folder_list(*folders, mgr->texture_folders);
    else
        fill_folder_list(*folders, c_string_list());
    textures = new CTextureBitmapCtrl;
    textures->setParent(this);
    // The grid starts with the filter "all", which is also the folder list's first entry, so no
    // first choice has to be applied.
    grid = new QTextureCtrl;
    grid->setParent(this);
    connect(folders, &QComboBox::textActivated, this, &QTextureCtrl2::current_index_changed);
    resize(200, 200);
}

void QTextureCtrl2::current_index_changed(const QString& text)
{
    const std::string folder = paint::to_program(text);
    grid->set_filter(folder);
    textures->set_folder(folder);
}

void QTextureCtrl2::brush_changed(paint::c_brush*, int code)
{
    if (code == paint::brush_change_texture)
        grid->repaint_items();
}

void QTextureCtrl2::current_brush_switched(paint::c_brush*, paint::c_brush*)
{
    grid->repaint_items();
}

void QTextureCtrl2::on_resize(int w, int h)
{
    folders->setGeometry(0, 0, w, 20);
    textures->setGeometry(0, 20, w, 20);
    grid->setGeometry(0, 40, w, std::max(0, h - 40));
}
