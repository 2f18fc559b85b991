// The picture commands the application runs: the canvas size and the trim, the fill with the
// brush, the filters with their live preview, the free transform, growing and shrinking the
// selection, the screen pixel, and drying a layer.
#include "app/commands/picture_commands.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <emmintrin.h>

#include "app/core/windows.h"
#include "app/core/app_object.h"
#include "app/forms/transform/transform_dialog.h"
#include "app/forms/save_dialogs.h"
#include "app/forms/picture_size_forms.h"
#include "app/forms/tone_curve_form.h"
#include "app/base/app_text.h"
#include "core/vcvcl/tapplication.h"
#include "paint/bitmap/bitmap.h"
#include "paint/blend/blend_kernels.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/canvas_view.h"
#include "paint/filter/filter.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/paint_kinds.h"
#include "platform/cp932.h"

namespace paint {

namespace {

constexpr char kCanvasSizeFailed[] = "キャンバスサイズ変更失敗";
constexpr char kSelectExpandForm[] = "select_expand_form";
constexpr int kSelectStepLimit = 50;
constexpr uint8_t kDryOpacity = 80;

// Any nonzero byte among the first `width` of the row: 64 bytes at a time through SSE2.
bool row_has_byte(const uint8_t* row, int width)
{
    // The loads are unaligned, so a row may start at any address, as scan_selection_bounds needs
    // when it passes row + right + 1. A width of 0 or less reads nothing and gives false.
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 16)));
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 32)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 48)));
        // The compare sets one mask bit for each of the 16 lanes that is zero, so 0xFFFF means
        // that all 64 bytes of the block were zero.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(a, b), zero)) != 0xFFFF)
            return true;
    }
    // The tail is read byte by byte so that nothing past width is touched: a width of 100 takes
    // one block of 64 and then 36 single bytes.
    uint8_t acc = 0;
    for (; x < width; ++x)
        acc |= row[x];
    return acc != 0;
}

// Restores every previewed tile when the dialog leaves by an exception, and ends the preview in
// every case.
class filter_run {
public:
    // Publishes the filter to the application without owning it. The filter must outlive this
    // object, because the destructor is what takes the pointer back.
    filter_run(c_app0* app, Filter* filter) : app_(app), filter_(filter)
    {
        if (app_)
            app_->filter_preview = filter_;
    }
    ~filter_run()
    {
        if (app_)
            app_->filter_preview = nullptr;
    }
    filter_run(const filter_run&) = delete;
    filter_run& operator=(const filter_run&) = delete;

    template <class Dialog>
    void run(Dialog dialog)
    {
        // Only 1 commits; any other dialog result restores the tiles.
        int result = 2;
        try {
            // The modal scope closes with the try block, so it has ended before commit or restore
            // runs, also when the dialog throws.
            const c_modal_topmost modal;
            result = dialog();
        } catch (...) {
            filter_->restore();
            throw;
        }
        if (result == 1)
            filter_->commit();
        else
            filter_->restore();
    }

private:
    c_app0* app_;
    Filter* filter_;
};

void resize_or_say(Pic* pic, int left, int top, int right, int bottom)
{
    // The four amounts are pixels added on each side; a negative one cuts, which is how
    // trim_to_selection uses it.
    if (!pic->resize_canvas(left, top, right, bottom))
        TApplication::show_message(kvplatform::utf8_to_cp932(kCanvasSizeFailed));
}

// The number field: a whole decimal number, anything else 0.
int field_value(const QString& text)
{
    // toInt clears ok for empty text, for "1.5" or "12a" and for a number too large for int. The
    // resulting 0 makes change_selection_by do nothing.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

// Shrinks by a positive value and grows by a negative one, at most 50 pixels either way.
void change_selection_by(Pic* pic, int value)
{
    // Both calls take a positive count, so a negative value is negated before the limit: -80
    // becomes 80 and grows by 50. Zero calls neither.
    if (value > 0)
        pic->contract_selection(std::min(value, kSelectStepLimit));
    else if (value < 0)
        pic->expand_selection(std::min(-value, kSelectStepLimit));
}

// Shared by both selection commands; sign is 1 to shrink and -1 to grow, so an entered 5 reaches
// change_selection_by as 5 or -5. The form belongs to the application and is reused. A cancelled
// dialog returns before its amount or the saved geometry changes.
void selection_dialog(int sign)
{
    Pic* pic = get_current_pic();
    c_app0* app = get_c_app0();
    if (!pic || !app)
        return;
    c_select_expand_form& form = *app->select_expand_form;
    restore_window_geometry(kSelectExpandForm, &form);
    {
        const c_modal_topmost modal;
        if (form.run_modal() != 1)
            return;
    }
    form.amount = field_value(form.edit->text());
    save_window_geometry(kSelectExpandForm, &form);
    change_selection_by(pic, sign * form.amount);
}

// Builds a FilterType on the current layer and lets filter_run settle the outcome; without a
// picture or a current layer no dialog opens.
template <class FilterType, class Dialog>
void run_filter(c_app0* app, Pic* pic, Dialog dialog)
{
    Layer* layer = pic ? pic->current_layer() : nullptr;
    if (!layer)
        return;
    // The order of these two locals matters: run is destroyed first and clears filter_preview
    // while the filter still exists.
    FilterType filter(layer);
    filter_run run(app, &filter);
    run.run([&] { return dialog(filter); });
}

}  // namespace

// Finds the first and last used rows with whole-row tests, then narrows the columns over just
// those rows. The result equals that of the plain scan in namespace reference, so a change here
// has to keep the two in step.
selection_bounds scan_selection_bounds(const uint8_t* mask, int64_t stride, int width, int height)
{
    selection_bounds b;
    int top = 0;
    while (top < height && !row_has_byte(mask + top * stride, width))
        ++top;
    if (top == height)
        return b;
    // This loop needs no lower limit, because row top is known to hold a nonzero byte and stops
    // it.
    int bottom = height - 1;
    while (!row_has_byte(mask + bottom * stride, width))
        --bottom;
    // These start values mean that no column is found yet. Each row is then tested only outside
    // the columns already covered: with width 10 and bytes at 4 and 6 in the first row, later rows
    // are tested at 0 to 3 and 7 to 9.
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const uint8_t* row = mask + y * stride;
        if (left > 0 && row_has_byte(row, left))
            for (int x = 0; x < left; ++x)
                if (row[x]) {
                    left = x;
                    break;
                }
        // Once right reaches the last column nothing can widen it, and the test is skipped.
        if (right < width - 1 && row_has_byte(row + right + 1, width - right - 1))
            for (int x = width - 1; x > right; --x)
                if (row[x]) {
                    right = x;
                    break;
                }
    }
    return {left, top, right, bottom};
}

namespace reference {

// Visits each byte in turn and widens the box, the simple statement of what the fast scan
// computes.
selection_bounds scan_selection_bounds(const uint8_t* mask, int64_t stride, int width, int height)
{
    selection_bounds b;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!mask[y * stride + x])
                continue;
            // A negative top marks that nothing was found yet. Rows come in ascending order, so
            // top stays at the first hit and bottom simply takes the latest y.
            if (b.top < 0)
                b = {x, y, x, y};
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.bottom = y;
        }
    return b;
}

}  // namespace reference

void c_app0::change_canvas_size(Pic* pic)
{
    if (!pic)
        return;
    c_canvas_size_form& form = *canvas_size_form;
    {
        const c_modal_topmost modal;
        if (form.run_modal() != 1)
            return;
    }
    // With nothing to add on any side the picture is left alone, without a resize call.
    if (form.add_left == 0 && form.add_top == 0 && form.add_right == 0 && form.add_bottom == 0)
        return;
    resize_or_say(pic, form.add_left, form.add_top, form.add_right, form.add_bottom);
}

void c_app0::trim_to_selection(Pic* pic)
{
    if (!pic || !pic->has_selection)
        return;
    const c_bitmap_shift<unsigned char>* mask = pic->selection_mask();
    if (!mask)
        return;
    // The mask and the picture may differ in size; scanning only their common area keeps the
    // bounds inside the picture, so the amounts below are never positive.
    const selection_bounds b = scan_selection_bounds(mask->data, mask->stride, std::min(mask->width, pic->width),
                                                     std::min(mask->height, pic->height));
    if (b.top < 0 || b.left < 0)
        return;
    // The amounts are the negated margins outside the selection. For a picture 100 wide with
    // columns 10 to 79 selected, left is -10 and right is -(100 - 79 - 1) = -20, leaving 70
    // columns.
    const int left = -b.left, top = -b.top;
    const int right = -(pic->width - b.right - 1), bottom = -(pic->height - b.bottom - 1);
    if (left == 0 && top == 0 && right == 0 && bottom == 0)
        return;
    resize_or_say(pic, left, top, right, bottom);
}

void c_app0::contract_selection_dialog()
{
    selection_dialog(1);
}

void c_app0::expand_selection_dialog()
{
    selection_dialog(-1);
}

void fill_with_brush(Pic* pic)
{
    CanvasView* view = get_current_canvas_view();
    c_app0* app = get_c_app0();
    if (!pic || !view || !app || !app->brush_engine || view->pic != pic || !current_layer_is_visible(pic))
        return;
    BrushEngine& engine = *app->brush_engine;
    // Every begun stroke must be ended, so end_stroke is called on the normal path and also before
    // an exception is passed on.
    engine.begin_stroke(pic, view, PAINT_LAYER_PIXELS);
    try {
        engine.fill_layer();
    } catch (...) {
        engine.end_stroke();
        throw;
    }
    engine.end_stroke();
}

void run_tone_curve_filter(c_app0* app, Pic* pic)
{
    run_filter<Filter>(app, pic, [app](Filter& filter) { return run_tone_curve_dialog(app, &filter); });
}

void run_hsv_filter(c_app0* app, Pic* pic)
{
    run_filter<c_filter_hsv>(app, pic, [app](c_filter_hsv& filter) { return run_tone_curve_hsv_dialog(app, &filter); });
}

void run_free_transform(c_app0* app)
{
    Pic* pic = get_current_pic();
    if (!pic || !app)
        return;
    c_windows* windows = get_windows();
    QWidget* window = windows ? windows->current_window() : nullptr;
    // Unlike in the other dialogs here, this scope lasts until the function returns and so covers
    // the whole transform call.
    const c_modal_topmost modal;
    run_free_transform_form(pic, get_current_canvas_view(), window,
                            [app](TModalForm* form) { app->modal_form = form; });
}

screen_rgb grab_screen_pixel(int x, int y)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Window 0 stands for the whole screen. A grab that yields no image gives black, as a missing
    // screen does.
    const QImage image = screen->grabWindow(0, x, y, 1, 1).toImage();
    if (image.isNull())
        return {};
    const QRgb pixel = image.pixel(0, 0);
    return {static_cast<uint8_t>(qRed(pixel)), static_cast<uint8_t>(qGreen(pixel)), static_cast<uint8_t>(qBlue(pixel))};
}

void dry_layer(Pic* pic)
{
    Layer* layer = pic ? pic->current_layer() : nullptr;
    PicLayerOps* ops = pic_layer_ops(pic);
    if (!layer || !ops)
        return;
    // With no layer to merge into, the current layer stays as it is and only a new multiply layer
    // is added. The opacity table is refreshed after the opacity is set, since it is a separate
    // step.
    if (!ops->can_merge_down(layer)) {
        Layer* fresh = pic->new_layer(pic->index_of(layer) + (layer->is_open_folder() ? 0 : 1));
        if (!fresh)
            return;
        fresh->opacity = kDryOpacity;
        fresh->update_opacity_table();
        fresh->blend_key = blend_keys::multiply;
        pic->set_current_layer(fresh);
        pic->rebuild_tree();
        return;
    }
    // Everything the new layer takes over is copied before merge_down, because layer is not to be
    // read after it.
    const uint8_t clipping = layer->clipping;
    // Packs the mode into the low byte and the three colour bytes above it: mode 1 with colour
    // 0x10, 0x20, 0x30 gives 0x30201001.
    const uint32_t colour = layer->color_mode | uint32_t{layer->color[0]} << 8 | uint32_t{layer->color[1]} << 16 |
                            uint32_t{layer->color[2]} << 24;
    // The fresh layer stands for the dried one: its name, with the forms its file and typing gave.
    const std::string name = layer->name;
    const Layer::kept_name file_name = layer->psd.file_name;
    const Layer::kept_name typed_name = layer->psd.typed_name;
    const uint8_t opacity = layer->opacity;
    const bool multiply = layer->blend_key == blend_keys::multiply;
    ops->merge_down(layer);
    // The layer current after the merge fixes the place of the new one: index 3 gives 4, or 3
    // again when it is an open folder.
    Layer* below = pic->current_layer();
    if (!below)
        return;
    Layer* fresh = pic->new_layer(pic->index_of(below) + (below->is_open_folder() ? 0 : 1));
    if (!fresh)
        return;
    fresh->clipping = clipping;
    fresh->set_color_mode(colour);
    fresh->opacity = opacity;
    fresh->update_opacity_table();
    // Only multiply is carried over; with another blend key the new layer keeps the one it was
    // created with.
    if (multiply)
        fresh->blend_key = blend_keys::multiply;
    fresh->name = name;
    fresh->psd.file_name = file_name;
    fresh->psd.typed_name = typed_name;
    pic->set_current_layer(fresh);
    pic->rebuild_tree();
    pic->invalidate_layer(fresh);
}

}  // namespace paint
