#pragma once
// The toolkit's application object: the four stock pens the canvases draw frames and lines
// with, the active flag of the foreground application, the table of command handlers that
// menu commands (WM_COMMAND with code 0) run, and the message boxes. One global instance lives
// from create_global to destroy_global, together with the screen object and the toolkit font.
#include <memory>
#include <string>

#include "paint/base/screen.h"
#include "platform/win32_window.h"

class TApplicationBase {
public:
    virtual ~TApplicationBase() = default;
};

struct TAppImpl;

// A command handler: the toolkit calls callback(object, entry) when both are set.
struct TCommandHandler {
    void (*callback)(void* object, TCommandHandler* entry) = nullptr;
    void* object = nullptr;
};

class TApplication : public TApplicationBase {
public:
    static constexpr int kCommandHandlerCount = 30000;

    TApplication();
    ~TApplication() override;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    static void create_global(HINSTANCE instance);
    static void destroy_global();
    // MessageBoxA without an owner; the button pressed.
    static int message_box(const std::string& text, const std::string& caption, UINT type);
    // A box with an empty caption, only while the application exists.
    static void show_message(const std::string& text);

    // Runs the handler registered for the id; an id outside the table is refused (false).
    bool run_command_handler(int id);
    // Registers (or with null clears) the handler of an id inside the table; false outside it.
    bool set_command_handler(int id, TCommandHandler* entry);

    HPEN black_pen;
    HPEN red_pen;
    HPEN dark_pen;
    HPEN light_pen;
    int32_t rolling_counter = 0;
    bool active = true;

private:
    std::unique_ptr<TCommandHandler*[]> handlers_;
    std::unique_ptr<TAppImpl> impl_;
};

TApplication* toolkit_application();
TScreen* toolkit_screen();
HINSTANCE toolkit_instance();
HFONT toolkit_font();
