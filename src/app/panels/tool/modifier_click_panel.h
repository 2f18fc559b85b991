#pragma once
// Holds Key1Ctrl and its lists (CModifierClickList and its kin).
// The modifier-click panel: for ctrl, ctrl+alt, alt, alt+space and the no-conversion key, the
// tool the program switches to while that modifier is held. A choice goes at once into the tool
// data's modifier-key table and into "kv.cfg", from which the panel takes it when it is built.
#include "core/cwidget.h"
#include "core/kv_widgets.h"
#include "paint/seams/app_listener.h"

// One row's list: its modifier-key text, settings key, default and items.
struct modifier_click_row {
    const char* label_ja;
    const char* label_en;
    const char* key_text;
    const char* setting;
    int default_tool;
    const int* items;
    int item_count;
};

class CModifierClickList : public KVMenuList {
public:
    explicit CModifierClickList(const modifier_click_row& row);
    // Sets the row's temporary tool in the tool data and stores the id.
    void on_select(int id) override;

    const modifier_click_row& row;
};

class CtrlClick1 : public CModifierClickList {
public:
    CtrlClick1();
};
class CtrlAltClick1 : public CModifierClickList {
public:
    CtrlAltClick1();
};
class AltClick1 : public CModifierClickList {
public:
    AltClick1();
};
class AltSpaceClick : public CModifierClickList {
public:
    AltSpaceClick();
};
class MuhenkanClick1 : public CModifierClickList {
public:
    MuhenkanClick1();
};

class Key1Ctrl : public CWidget, public paint::QAppListener {
public:
    Key1Ctrl();
    void on_resize(int w, int h) override;
    void on_gui_scale(int percent) override;

    int scale = 100;
    KVLabel* labels[5];
    CModifierClickList* lists[5];
};
