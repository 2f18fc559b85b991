#pragma once
// The name area of a layer tree row and the footer of an open folder: selecting, renaming and
// making a layer the active channel from its name, and moving layers by dragging a name onto
// another row or onto a folder's footer. Each control knows only its layer id and reads what it
// shows from the program when it paints.
#include <cstdint>

#include "kv_devu_qt/toolkit/lcontrol.h"

namespace kvdevu {

// What a dragged row carries.
struct HLayer {
    int layer_id = -1;
};

// The keys held at a press, as the platform's key state reports them.
bool ctrl_held();
bool shift_held();
bool alt_held();

class LayerTitle : public LControl {
public:
    explicit LayerTitle(int layer);

    // Active-layer fill, active-channel outline, the name with its kind prefixes, the drop mark.
    void on_paint(LGraphics* g) override;
    // Ctrl with Shift, or Alt, renames at once; otherwise the press selects the layer and may
    // arm a double click (a press within 800 ms and 20 pixels of the previous one).
    void on_left_down(LMouseEvent* e) override;
    // An armed double click released within 800 ms and 15 pixels of its press renames.
    void on_left_up(LMouseEvent* e) override;
    // Toggles the layer as its picture's active channel.
    void on_right_down(LMouseEvent* e) override;
    // With the left button held, leaving the title starts a drag of this layer.
    void on_mouse_move(LMouseEvent* e) override;
    bool accepts_drop(std::shared_ptr<LControl> source, std::any payload, float x, float y) override;
    void on_drag_over(LDragEvent* e) override;
    void on_drag_leave(LDragEvent* e) override;
    // The upper half puts the dragged layer above this one; the lower half below it, or below
    // the whole folder when this is a closed folder.
    void on_drop(LDragEvent* e) override;

    // The shown text: the name after "v: ", "[1] " or "[8] " as the layer's kind asks.
    std::string text() const;

    int layer_id;
    int drop_mark = 0;  // -1 above, 1 below
    float last_x = 0;
    float last_y = 0;
    bool double_click_armed = false;
    uint32_t last_press_time = 0;

private:
    void set_drop_mark(int mark);
};

class FolderFooter : public LControl {
public:
    explicit FolderFooter(int folder) : layer_id(folder) {}

    bool accepts_drop(std::shared_ptr<LControl> source, std::any payload, float x, float y) override;
    void on_drag_enter(LDragEvent*) override { set_highlight(true); }
    void on_drag_leave(LDragEvent*) override { set_highlight(false); }
    // The dragged layer goes directly below the folder.
    void on_drop(LDragEvent* e) override;
    void on_paint(LGraphics* g) override;

    bool highlight = false;
    int layer_id;

private:
    void set_highlight(bool on);
};

}  // namespace kvdevu
