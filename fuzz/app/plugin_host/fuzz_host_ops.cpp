// The plug-in's calls into the program in random order: new pictures, the picture made current,
// the commands that open views and windows (the Qt canvas among them), close them and exit, layer
// changes by id, and the idle steps between. Nothing may reach a freed picture, view or window,
// whatever is closed while something else still shows it. Only commands that open no dialog are
// run. One application object serves the run (making one takes seconds under the sanitizers):
// each input ends by closing every window, window 0 included, and the idle steps that free what
// was closed, so that the next input starts from no picture and no window.
#include <QApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/plugin_host/host_ops.h"
#include "app/start/paint_app.h"
#include "app/window/window_manager.h"
#include "paint/seams/app_services.h"
#include "paint/settings/config_params.h"
#include "platform/cp932.h"
#include "platform/win32_msgbox.h"

namespace {

// The input, read from the front a byte at a time; zeros once it is spent.
struct input {
    const uint8_t* at;
    const uint8_t* end;
    uint8_t byte() { return at < end ? *at++ : 0; }
};

// Relative ids: new picture (quick), close, exit, undo, redo, new view, mirrored view, new tab, Qt
// view in a new window, Qt view here, zoom in and out.
constexpr int kCommands[] = {0x0205, 0x0208, 0x0220, 0x0301, 0x0302, 0x0B01, 0x0B02,
                             0x0B03, 0x0B04, 0x0B05, 0x0B12, 0x0B13};

// A main window takes a second or two under the sanitizers: an input makes a few at most, so that
// it ends well inside the run's time limit.
constexpr int kWindowsPerInput = 4;

// Whether the call may go on: one that would make a window spends the input's budget.
bool window_allowed(int command, bool picture, int& windows)
{
    const paint::c_ui_mgr* mgr = paint::get_ui_mgr();
    const bool new_window = command == 0x0B01 || command == 0x0B02 || command == 0x0B04 ||
                            ((picture || command == 0x0205) && !(mgr && mgr->current_form));
    if (!new_window)
        return true;
    return windows++ < kWindowsPerInput;
}

// An id the plug-in might pass: one it was given, or now and then one it made up.
int pick_id(input& in, const std::vector<int>& known)
{
    const uint8_t b = in.byte();
    if (known.empty() || b >= 224)
        return int(b) - 240;
    return known[b % known.size()];
}

void idle_step(paint::c_app0& app)
{
    uint8_t done = 1;
    app.on_idle(&done);
    QApplication::processEvents();
}

void call(const KvHostOps& ops, paint::c_app0& app, input& in, std::vector<int>& pictures, int& windows)
{
    switch (in.byte() % 8) {
    case 0: {
        const int width = 1 + in.byte() % 96, height = 1 + in.byte() % 96;
        if (!window_allowed(0, true, windows))
            break;
        const int id = ops.new_picture(width, height, nullptr);
        if (id >= 0)
            pictures.push_back(id);
        break;
    }
    case 1:
        ops.activate_picture(pick_id(in, pictures));
        break;
    case 2:
    case 3: {
        const int command = kCommands[in.byte() % (sizeof kCommands / sizeof kCommands[0])];
        if (window_allowed(command, false, windows))
            ops.run_command(command);
        break;
    }
    case 4:
        idle_step(app);
        break;
    case 5: {
        const int pic = pick_id(in, pictures);
        const int layer = ops.get_layer_at(pic, in.byte() % 3);
        ops.set_layer_property(layer, 1 << (in.byte() % 7), in.byte() % 3);
        break;
    }
    case 6: {
        const int pic = pick_id(in, pictures);
        ops.set_active_layer(pic, ops.get_layer_at(pic, in.byte() % 3));
        break;
    }
    default: {
        KvPictureInfo info{};
        ops.get_picture_info(pick_id(in, pictures), &info);
        ops.get_picture_int(ops.get_app_state(5, -1), in.byte() % 8);
        break;
    }
    }
}

KvHostOps g_ops{};
paint::c_paint_app* g_app = nullptr;

// The exit command with the main-window mode off retires window 0 as well.
void close_everything(paint::c_app0& app)
{
    paint::params::navigator_option_30580 = false;
    g_ops.run_command(0x0220);
    idle_step(app);
    idle_step(app);
    paint::params::navigator_option_30580 = true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(*argc, *argv);
    static QTemporaryDir folder;
    set_app_dir_string(kvplatform::from_native_path(folder.path().toStdString()));
    // Closing a changed picture asks whether to save it: no.
    kvplatform::set_message_box_handler([](HWND, const char*, const char*, UINT) { return IDNO; });
    paint::fill_host_ops(g_ops);
    g_app = new paint::c_paint_app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    input in{data, data + size};
    std::vector<int> pictures;
    int windows = 0;
    for (int calls = 0; calls < 48 && in.at < in.end; ++calls)
        call(g_ops, *g_app, in, pictures, windows);
    close_everything(*g_app);
    return 0;
}
