// libFuzzer target: the selection's undo. The bytes choose a picture size and a run of selection
// edits (select all, deselect, invert, a new mask, merges of a mask by every mode, the selection
// from and against a layer, its mask and an alpha channel, growing and shrinking) with set-up
// steps between them (painting the layer, the channel or the mask, flipping the has-selection
// flag). After each edit, undo must give back exactly the mask and the flag found before it and
// redo the ones it left; an edit that pushes no record must change nothing, and a failing edit
// must leave everything as it was. At the end the whole run is undone and redone step by step.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/picture/byte_source.h"
#include "paint/base/kv_bad_alloc.h"
#include "paint/bitmap/bitmap.h"
#include "paint/fill/mask_ops.h"
#include "paint/formats/psd_pixels.h"
#include "paint/layer/alpha_channel.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_selection.h"
#include "paint/seams/paint_kinds.h"
#include "paint/seams/undo_limit.h"

namespace {

using namespace paint;

// The selection as undo must give it back: the flag, then every byte of the mask.
std::string state(const Pic& pic)
{
    std::string out(1, char(pic.has_selection));
    const c_bitmap_shift<unsigned char>& mask = *pic.selection_mask();
    for (int y = 0; y < mask.height; ++y)
        out.append(reinterpret_cast<const char*>(mask.row(y)), size_t(mask.width));
    return out;
}

const UndoData* top_record(const Pic& pic) { return pic.stacks.undo.empty() ? nullptr : pic.stacks.undo.back(); }

void check(bool holds)
{
    if (!holds)
        std::abort();
}

struct rect {
    int x0, y0, x1, y1;
};

// A rectangle around the picture, reaching a little past every edge and sometimes inside out.
rect some_rect(byte_source& in, const Pic& pic)
{
    const int x0 = in.below(pic.width + 20) - 10, y0 = in.below(pic.height + 20) - 10;
    return {x0, y0, x0 + in.below(pic.width + 20) - 5, y0 + in.below(pic.height + 20) - 5};
}

// A whole-picture bitmap: one value, a rectangle of another, and a few single bytes.
std::unique_ptr<c_bitmap<unsigned char>> some_bitmap(byte_source& in, const Pic& pic)
{
    auto bitmap = whole_picture_bitmap(pic);
    bitmap->fill_rect(0, 0, bitmap->width, bitmap->height, uint8_t(in.next()));
    const rect r = some_rect(in, pic);
    bitmap->fill_rect(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, uint8_t(in.next()));
    for (int n = in.below(4); n > 0; --n)
        bitmap->row(in.below(bitmap->height))[in.below(bitmap->width)] = uint8_t(in.next());
    return bitmap;
}

struct run {
    Pic& pic;
    Layer* layer;
    AlphaChannel* channel;
    byte_source& in;

    // Set-up steps change what the edits read, and may flip the flag: no record.
    void set_up(int step)
    {
        const rect r = some_rect(in, pic);
        const int x0 = std::max(0, r.x0), y0 = std::max(0, r.y0);
        const int x1 = std::min(pic.width, r.x1), y1 = std::min(pic.height, r.y1);
        const uint8_t value = uint8_t(in.next());
        switch (step) {
        case 0:
            if (x0 < x1 && y0 < y1)
                fill_layer_rect(pic, layer, x0, y0, x1, y1, uint32_t(value) << 24 | 0x336699);
            return;
        case 1:
            if (x0 < x1 && y0 < y1)
                fill_sc_rect(pic, *layer->mask->tiles, x0, y0, x1, y1, value, layer->mask->default_value);
            return;
        case 2:
            if (x0 < x1 && y0 < y1)
                fill_sc_rect(pic, *channel->tiles, x0, y0, x1, y1, value, 0);
            return;
        case 3:
            pic.has_selection ^= 1;
            return;
        }
    }

    void merge(selection_merge mode)
    {
        const auto bitmap = some_bitmap(in, pic);
        const c_bitmap_shift<unsigned char> view(bitmap.get(), 0, 0, pic.width, pic.height, false);
        const rect r = some_rect(in, pic);
        const int opacity = in.below(2) ? 256 : in.below(257);
        pic.begin_paint(nullptr, PAINT_SELECTION);
        selection_merge_mask(&pic, &view, r.x0, r.y0, r.x1, r.y1, opacity, mode);
        pic.end_paint();
    }

    void subtract_bitmap()
    {
        const auto bitmap = some_bitmap(in, pic);
        pic.begin_paint(nullptr, PAINT_SELECTION);
        selection_subtract_bitmap(&pic, bitmap.get());
        pic.end_paint();
    }

    void edit(int kind)
    {
        switch (kind) {
        case 0: return pic.select_all();
        case 1: return pic.deselect();
        case 2: return pic.invert_selection();
        case 3: return pic.set_selection_mask(*some_bitmap(in, pic));
        case 4: return merge(selection_merge::add);
        case 5: return merge(selection_merge::replace);
        case 6: return merge(selection_merge::subtract);
        case 7: return subtract_bitmap();
        case 8: return pic.selection_from_layer(layer, in.below(2) != 0);
        case 9: return pic.subtract_layer_from_selection(layer);
        case 10: return pic.expand_selection(in.below(9));
        case 11: return pic.contract_selection(in.below(9));
        case 12: return pic.selection_from_layer_mask(layer);
        case 13: return pic.add_layer_mask_to_selection(layer);
        case 14: return pic.subtract_layer_mask_from_selection(layer);
        case 15: return pic.load_selection_from_channel(channel);
        case 16: return pic.add_channel_to_selection(channel);
        }
    }
};

constexpr int kEdits = 17;
constexpr int kSetUps = 4;
// Steps per input: the undo stack keeps all of them.
constexpr int kMaxSteps = 40;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    undo_stack_limit = 50;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    byte_source in(data, size);
    Pic pic(get_tile_mgr(), 1 + in.below(200), 1 + in.below(140));
    Layer* layer = pic.layers.insert_new_layer(0);
    layer->mask = new LayerMask(layer);
    layer->mask->default_value = uint8_t(in.next());
    pic.rebuild_tree();
    pic.replace_current_layer(layer, false);
    pic.alpha_channels.push_back(new AlphaChannel(&pic));
    AlphaChannel* channel = pic.alpha_channels[0];
    run r{pic, layer, channel, in};

    // The states the run went through, one more than the records it pushed.
    std::vector<std::string> states{state(pic)};
    for (int step = 0; step < kMaxSteps && in.more(); ++step) {
        const int choice = in.below(kEdits + kSetUps);
        if (choice >= kEdits) {
            r.set_up(choice - kEdits);
            states.back() = state(pic);
            continue;
        }
        const std::string before = state(pic);
        const UndoData* top = top_record(pic);
        try {
            r.edit(choice);
        } catch (const char*) {
            check(state(pic) == before && top_record(pic) == top);
            continue;
        } catch (const kv_bad_alloc&) {
            check(state(pic) == before && top_record(pic) == top);
            continue;
        }
        const std::string after = state(pic);
        if (top_record(pic) == top) {
            check(after == before);
            continue;
        }
        check(pic.undo() != 0);
        check(state(pic) == before);
        check(pic.redo() != 0);
        check(state(pic) == after);
        states.push_back(after);
    }
    // The whole run back and forth.
    for (size_t i = states.size() - 1; i > 0; --i) {
        check(pic.undo() != 0);
        check(state(pic) == states[i - 1]);
    }
    for (size_t i = 1; i < states.size(); ++i) {
        check(pic.redo() != 0);
        check(state(pic) == states[i]);
    }
    return 0;
}
