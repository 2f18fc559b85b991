#pragma once
// Tablets under test: a device-less tablet that takes packets as a pen would send them, and a
// Wintab tablet on the platform's Wintab over a plain widget's window.
#include <QWidget>
#include <memory>

#include "paint/settings/config_params.h"
#include "paint/tools/tablet.h"
#include "paint/tools/wintab_tablet.h"
#include "platform/win32_qt.h"

// Packets straight into the stroke, with the recorded position and pressure.
class test_tablet : public paint::c_tablet {
public:
    test_tablet() : c_tablet(nullptr) {}
    void init_device() override {}
    void poll(int, int) override {}
    void push(double px, double py, double p)
    {
        paint::c_packet* packet = new_packet();
        *packet = paint::c_packet();
        packet->x = packet->orig_x = px;
        packet->y = packet->orig_y = py;
        packet->pressure = packet->orig_pressure = p;
        packets.push_back(packet);
    }
    // A stroke with the pen down, as the tools begin it.
    void start(int level_index, int strength, bool correction)
    {
        begin_stroke();
        pen_down = true;
        set_stroke_correction(level_index, strength, correction);
    }
};

// Keeps the tablet settings and the pull-back strength of a test apart from the next.
class TabletSettings {
public:
    TabletSettings()
        : s_(paint::params::tablet_correction), coord_(paint::params::tablet_option_30005),
          rect_(paint::params::tablet_option_30010)
    {
        paint::params::tablet_correction = 15;
    }
    ~TabletSettings()
    {
        paint::params::tablet_correction = s_;
        paint::params::tablet_option_30005 = coord_;
        paint::params::tablet_option_30010 = rect_;
        paint::tablet_state() = paint::tablet_cursors();
    }

private:
    int s_;
    bool coord_, rect_;
};
