#pragma once
// The key-held brush-size slider of a canvas view: shown at the window's top left while a key
// bound to the size command is held, hidden at the next key release. What moving it changes is
// not bound: it has no change handler.
class TKVSlider2;

namespace paint {

class PicView;

class c_key_down_ctrls {
public:
    // The slider captioned "サイズ", from 1 to the largest brush size, at the current brush's size.
    c_key_down_ctrls();
    virtual ~c_key_down_ctrls();
    c_key_down_ctrls(const c_key_down_ctrls&) = delete;
    c_key_down_ctrls& operator=(const c_key_down_ctrls&) = delete;

    // At (0, 0), 100 x 20, a child of the view's host control; the brush outline is hidden.
    void show();
    // Out of the host; the brush outline comes back.
    virtual void hide();

    TKVSlider2* slider;  // owned
    PicView* view = nullptr;
};

}  // namespace paint
