#pragma once
// Area app/scripts: the script host (one AngelScript engine), the functions scripts see, the
// Script menu's list and the script window. It may use app/keys and the areas below it.
//
// Holds c_angel_script and n_angel_script.
// The script host: one AngelScript engine and one shared execution context for the process, the
// modules that hold the scripts, the start-up script "kv.nas" and the Script menu's entries from
// "\script\menu\". A menu entry's script file gets a module of its own, named after the file and
// built at its first run, so its globals live on between runs. A script that waits for a click
// on a canvas is suspended in the shared context until the canvas resumes it; no other script
// starts meanwhile.
//
// A script. The script host paint::nas::n_angel_script is made last by c_paint_app and deleted
// first: one AngelScript engine (Debian's library, built in the namespace AngelScript, with the
// string type of script_addons.h, whose sizes are bounded, and the array and math add-ons), the scanner reading bytes as they are so that code page 932 text
// passes, the message callback, the Script menu's entries (load_script_menu over
// "\script\menu\user_list.txt", "list.txt" and the numbered "test0n.nas", the lines read by
// script_menu_list.h), the API (script_api.cpp, the drawing in script_api_draw.cpp; scripts name
// pictures, layers and canvases by their handle ids), "kv.nas" built into module "kv", and one
// shared context. Choosing entry i runs command 37120 + i; the dispatcher calls
// run_script_menu_command, which gives the entry's file a module of its own named after it (read
// whole, byte for byte, at its first run and built once, so its globals live on) and runs "void
// function()" in the shared context. Compile messages and a run-time exception become lines "[kind]
// section(row): text" in the script window TScriptForm (a plain text window) and the debug trace.
// While a script waits for a click no other starts (a message says so). A stroke a script opened
// with begin_draw_line_ is tied to its picture and canvas and ended by the host when the run
// finishes or fails. The window's Script menu lists the entries through script_menu_entries.h.
//
// A script waits for a click. read_mouse_input puts the canvas view into script-input mode and
// suspends the shared context; the menu command returns and the program goes on. The view then runs
// no tool: the left press stores its picture point, the release (status 1) or Esc (status 0) ends
// the mode, stores the status and calls resume_script (paint/seams/script_services.h, whose resumer
// the host installs), which executes the context again right after the read_mouse_input call. A
// script's loop runs without the event loop, so is_esc_pressed asks the X server for the keyboard
// (GetAsyncKeyState, on a connection of its own) rather than the key state Qt's events keep.
#include <cstdint>
#include <string>
#include <vector>

#include "app/scripts/script_menu_list.h"
#include "app/scripts/script_menu_entries.h"
#include "paint/base/ptrvector.h"

namespace AngelScript {
class asIScriptContext;
class asIScriptEngine;
class asIScriptModule;
struct asSMessageInfo;
}  // namespace AngelScript

namespace paint::nas {

using AngelScript::asIScriptContext;
using AngelScript::asIScriptEngine;
using AngelScript::asIScriptModule;
using AngelScript::asSMessageInfo;

class TScriptForm;

class c_angel_script {
public:
    // One script section: its name and code, kept byte for byte.
    struct c_source {
        std::string name;
        std::string code;
    };
    // A named module with the sections added to it; built once.
    class c_module {
    public:
        c_module(std::string name, asIScriptModule* module) : name(std::move(name)), module(module) {}
        ~c_module();
        c_module(const c_module&) = delete;
        c_module& operator=(const c_module&) = delete;

        c_source* find_source(const std::string& section) const;
        // True when a stored section holds any code.
        bool has_code() const;
        // Stores the section when none of that name exists, and hands the code to the engine's
        // module as a section of that name.
        void add_source(const std::string& section, const std::string& code);

        std::string name;
        ptrvector<c_source> sources;   // owned
        bool built = false;
        asIScriptModule* module;
    };

    c_angel_script();
    virtual ~c_angel_script();
    c_angel_script(const c_angel_script&) = delete;
    c_angel_script& operator=(const c_angel_script&) = delete;

    c_module* find_module(const std::string& name) const;
    // The module of that name, made (empty, not built) when missing.
    c_module* get_module(const std::string& name);
    // Builds the module when it is not built yet, then runs "declaration" in the shared context;
    // false when the function is missing or a script is suspended.
    bool run_function(const std::string& module_name, const std::string& declaration);
    void add_menu_script(const std::string& file, const std::string& function, const std::string& title);
    // True while a script waits in the shared context (read_mouse_input).
    bool is_suspended() const;
    // True while a script runs (a script's command that runs a menu entry finds it so).
    bool is_running() const;
    // Ends the waiting script without running the rest of it.
    void abort_suspended();
    // Continues the suspended script; nothing when none waits.
    void resume();
    // The running script asked for Esc itself (is_esc_pressed): a held Esc stops it only late.
    void note_esc_read() { watch.esc_read = true; }

    asIScriptContext* context = nullptr;
    asIScriptEngine* engine = nullptr;
    ptrvector<c_module> modules;          // owned
    ptrvector<c_menu_script> menu_scripts; // owned
    // The handle of the canvas a suspended script waits on; -1 when none.
    int waiting_canvas = -1;

    // What stops a running script: Esc, and for the start-up script a time limit. The context's
    // line callback looks at both every few thousand lines.
    struct run_watch {
        enum class stop { none, esc, time };
        uint32_t lines = 0;
        uint32_t deadline = 0;       // timeGetTime at which the run is stopped; 0 for none
        bool esc_read = false;
        bool esc_down = false;
        uint32_t esc_down_since = 0;
        stop stopped = stop::none;
        std::string section;         // where the run was stopped
        int row = 0;
    };
    run_watch watch;

protected:
    // Reports a line of the message format (script window and debug trace).
    virtual void report(const std::string& line) = 0;
    // Makes the shared context with the line callback.
    void make_context();
    // Runs the module's global initialisers in the shared context (a module is built without
    // them), the start-up script's within the time limit.
    void init_globals(c_module& module, uint32_t time_limit_ms);

private:
    // Runs or continues the context and reports how it ended; a run that ends (not suspended)
    // ends a script stroke left open.
    void execute();
    // The line of a run that was stopped, in the message format.
    void report_stop();
};

class n_angel_script : public c_angel_script {
public:
    // Makes the engine, registers the add-ons and the script API, reads the menu lists, builds
    // "kv.nas" and makes the shared context; publishes itself.
    n_angel_script();
    ~n_angel_script() override;

    // The one host, or null.
    static n_angel_script* instance();

    // Makes the script window when missing and shows it.
    void show_script_window();
    // Appends the text to the script window when it exists.
    void puts(const std::string& text);
    // Reports a line as the message callback does.
    void report_message(const std::string& line) { report(line); }
    // The script window, or null before it is needed.
    TScriptForm* script_window() const { return form; }

protected:
    void report(const std::string& line) override;

private:
    TScriptForm* form = nullptr;
};

// The application folder's "\script\" folder, with the separator at the end.
std::string script_folder_path();
// The line of an engine message: "[" kind "] " section "(" row "): " text.
std::string script_message_line(const asSMessageInfo& message);
void script_message_callback(const asSMessageInfo* message, void* param);

// Appends the entries of the menu lists of the script folder (the folder ends with "\") to the
// host: "menu\user_list.txt", "menu\list.txt" (every line, empty ones included), then
// "menu\test0" n ".nas" for n = 1.. until the first missing number.
void load_script_menu(c_angel_script& host, const std::string& script_folder);

}  // namespace paint::nas

// Runs the Script-menu entry; throws "error" for an index outside the list.
void run_menu_script(int index);
// The dispatcher's handler of the script block: entry id - 37120, when the host exists.
void run_script_menu_command(int id);
