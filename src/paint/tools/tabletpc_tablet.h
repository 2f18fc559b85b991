#pragma once
// The pen through Windows pointer messages: the optional pointer library reports the pressure
// (`pointer_pressure`, 0..1024) and the toolkit turns its messages into mouse input, so each
// poll takes one sample at the message's point. It has no mouse path of its own.
#include "paint/tools/tablet.h"

namespace paint {

class c_tabletpc_tablet : public c_tablet {
public:
    explicit c_tabletpc_tablet(HWND owner);

    void init_device() override {}
    // One sample at the client point with the pointer library's pressure.
    void poll(int x, int y) override;
    void add_point(int, int, int) override {}
};

}  // namespace paint
