/*
 * Runs scripts on one engine and one execution context shared by the modules.
 * run_script_menu_command turns a command id into an entry, run_menu_script loads the entry's file
 * into a module, and run_function builds it, runs its global initialisers and hands over to
 * execute. While script code runs, a line callback keeps the host's watch record, which tells
 * execute afterwards why a run was aborted. A run may also end suspended, and resume then
 * re-enters execute with the same watch. Stops, exceptions and compile messages meet in report,
 * which writes to the script window.
 */
#include "app/scripts/script_host.h"

#include <angelscript.h>

#include <algorithm>

#include "app/base/app_text.h"
#include "app/commands/command_dispatcher.h"
#include "app/scripts/script_addons.h"
#include "app/scripts/script_api.h"
#include "app/scripts/script_window.h"
#include "paint/base/file_util.h"
#include "paint/base/utility.h"
#include "paint/canvas/canvas_view.h"
#include "paint/seams/app_registry.h"
#include "paint/seams/app_services.h"
#include "paint/seams/script_services.h"
#include "platform/cp932.h"
#include "platform/win32_input.h"
#include "platform/win32_time.h"

namespace paint::nas {

using namespace AngelScript;

namespace {

// Set in the host's constructor and cleared in its destructor; the plain functions that cannot
// carry a host reach it through this pointer, so each has to allow for null.
n_angel_script* published_host = nullptr;

void resume_published_script()
{
    if (published_host)
        published_host->resume();
}

// The kinds of message as the lines show them (code page 932).
const std::string& error_kind()
{
    static const std::string kind = kvplatform::utf8_to_cp932("エラー ");
    return kind;
}

std::string message_kind(asEMsgType type)
{
    if (type == asMSGTYPE_ERROR)
        return error_kind();
    if (type == asMSGTYPE_WARNING)
        return kvplatform::utf8_to_cp932("警告 ");
    return "INFO";
}

// Kind "INFO", section "a.nas", row 3 and text "x" give "[INFO] a.nas(3): x"; a null section or
// text becomes an empty string.
std::string format_line(const std::string& kind, const char* section, int row, const char* text)
{
    return std::string("[") + kind + "] " + (section ? section : "") + "(" + std::to_string(row) + "): " +
           (text ? text : "");
}

// A script file's bytes as they are; empty when it is missing, a folder or cannot be read.
std::string read_script_file(const std::string& path)
{
    if (path.empty() || !file_exists(path) || is_directory(path))
        return std::string();
    try {
        return read_file_text(path);
    } catch (const char*) {
        // A read that fails this way looks the same to the caller as a missing file; exceptions of
        // other types pass through.
        return std::string();
    }
}

// The engine reports failure by negative codes, which this turns into the exception used at
// start-up.
void require(int result)
{
    if (result < 0)
        throw "error";
}

constexpr uint32_t kLinesPerCheck = 4096;
// A script that reads Esc itself stops only when Esc is held this long.
constexpr uint32_t kEscHoldMs = 2000;
constexpr uint32_t kStartUpLimitMs = 3000;

using run_watch = c_angel_script::run_watch;

// Row and section are copied into the watch here, at the innermost call level, because report_stop
// reads them only after the run has returned.
void stop_run(asIScriptContext* context, run_watch& watch, run_watch::stop why)
{
    watch.stopped = why;
    const char* section = nullptr;
    watch.row = context->GetLineNumber(0, nullptr, &section);
    watch.section = section ? section : "";
    context->Abort();
}

// The line callback: every few thousand lines, the time limit and the Esc key.
void watch_lines(asIScriptContext* context, void* param)
{
    run_watch& watch = *static_cast<run_watch*>(param);
    if (++watch.lines % kLinesPerCheck != 0)
        return;
    const uint32_t now = timeGetTime();
    // The signed difference keeps the test right when the millisecond clock wraps: with deadline
    // 10 and now 4294967290 it is -16, so the time is not yet reached.
    if (watch.deadline != 0 && static_cast<int32_t>(now - watch.deadline) >= 0) {
        stop_run(context, watch, run_watch::stop::time);
        return;
    }
    // The high bit means that the key is down now. Letting go between two checks restarts the hold
    // time.
    if (!(GetAsyncKeyState(VK_ESCAPE) & 0x8000)) {
        watch.esc_down = false;
        return;
    }
    if (!watch.esc_down) {
        watch.esc_down = true;
        watch.esc_down_since = now;
    }
    // A script that has not read Esc stops at the first check that finds the key down. One that
    // has, with Esc first seen at 10000, stops at the first check at 12000 or later.
    if (!watch.esc_read || now - watch.esc_down_since >= kEscHoldMs)
        stop_run(context, watch, run_watch::stop::esc);
}

// The row and section where an exception stopped the script; for one raised in the engine's own
// code (making an array), the script's call of it.
int exception_place(asIScriptContext* context, const char*& section)
{
    const asIScriptFunction* where = context->GetExceptionFunction();
    const char* named = where ? where->GetScriptSectionName() : nullptr;
    if (named && *named) {
        section = named;
        return context->GetExceptionLineNumber();
    }
    // Level 0 is the function that raised the exception, so the search for a caller with a section
    // name starts at 1 and goes outwards.
    for (asUINT level = 1; level < context->GetCallstackSize(); ++level) {
        const int row = context->GetLineNumber(level, nullptr, &named);
        if (named && *named) {
            section = named;
            return row;
        }
    }
    // No level has a section name: the caller's section stays as it was passed in.
    return context->GetExceptionLineNumber();
}

}  // namespace

std::string script_folder_path() { return get_app_dir_string() + "\\script\\"; }

// Sections ------------------------------------------------------------------------------------

c_angel_script::c_module::~c_module() { delete_all(sources); }

c_angel_script::c_source* c_angel_script::c_module::find_source(const std::string& section) const
{
    for (int i = 0; i < sources.size(); ++i)
        if (sources[i]->name == section)
            return sources[i];
    return nullptr;
}

bool c_angel_script::c_module::has_code() const
{
    for (int i = 0; i < sources.size(); ++i)
        if (!sources[i]->code.empty())
            return true;
    return false;
}

void c_angel_script::c_module::add_source(const std::string& section, const std::string& code)
{
    if (!find_source(section))
        sources.push_back(new c_source{section, code});
    module->AddScriptSection(section.c_str(), code.data(), code.size(), 0);
}

// Host ----------------------------------------------------------------------------------------

c_angel_script::c_angel_script() = default;

// The context is released before the engine it came from. The c_module objects can go last because
// their destructor deletes the stored sources and does not touch the engine's module pointer.
c_angel_script::~c_angel_script()
{
    if (context)
        context->Release();
    if (engine)
        engine->ShutDownAndRelease();
    delete_all(modules);
    delete_all(menu_scripts);
}

c_angel_script::c_module* c_angel_script::find_module(const std::string& name) const
{
    for (int i = 0; i < modules.size(); ++i)
        if (modules[i]->name == name)
            return modules[i];
    return nullptr;
}

c_angel_script::c_module* c_angel_script::get_module(const std::string& name)
{
    if (c_module* found = find_module(name))
        return found;
    // asGM_ALWAYS_CREATE replaces an engine module of the same name, so the search above must come
    // first or a known module would lose its code and globals.
    auto* made = new c_module(name, engine->GetModule(name.c_str(), asGM_ALWAYS_CREATE));
    modules.push_back(made);
    return made;
}

bool c_angel_script::is_suspended() const
{
    return context && context->GetState() == asEXECUTION_SUSPENDED;
}

// True means that the function was started, not that it succeeded: a run that ends in an
// exception, is stopped or is suspended also returns true.
bool c_angel_script::run_function(const std::string& module_name, const std::string& declaration)
{
    if (is_suspended() || is_running())
        return false;
    c_module* module = get_module(module_name);
    // Each new run starts without the Esc state and stop reason of the last one. resume does not
    // come through here, so a continued script keeps its watch.
    watch = run_watch{};
    if (!module->built) {
        // Set before the build, so a module that fails to compile is not compiled again, with the
        // same messages, at each choice of its entry.
        module->built = true;
        // A module of empty sections (a menu entry whose file is missing) has nothing to build.
        if (module->has_code() && module->module->Build() >= 0)
            init_globals(*module, 0);
        // Esc during the global initialisers cancels the function as well.
        if (watch.stopped != run_watch::stop::none)
            return false;
    }
    asIScriptFunction* function = module->module->GetFunctionByDecl(declaration.c_str());
    if (!function || context->Prepare(function) < 0)
        return false;
    execute();
    return true;
}

bool c_angel_script::is_running() const
{
    return context && context->GetState() == asEXECUTION_ACTIVE;
}

void c_angel_script::abort_suspended()
{
    if (!is_suspended())
        return;
    context->Abort();
    // Execute is not entered again for this script, so the clean-up that execute does after a run
    // is done here.
    waiting_canvas = -1;
    end_open_script_stroke();
}

void c_angel_script::resume()
{
    if (is_suspended())
        execute();
}

void c_angel_script::make_context()
{
    context = engine->CreateContext();
    // The callback keeps the address of watch, so run_function resets the record by assignment and
    // the address stays valid for later runs.
    if (context)
        context->SetLineCallback(asFUNCTION(watch_lines), &watch, asCALL_CDECL);
}

void c_angel_script::init_globals(c_module& module, uint32_t time_limit_ms)
{
    // 0 stands for no limit, so a sum that wraps round to exactly 0 is raised to 1.
    watch.deadline = time_limit_ms ? std::max<uint32_t>(timeGetTime() + time_limit_ms, 1) : 0;
    module.module->ResetGlobalVars(context);
    // The limit covers the initialisers alone; left in place, it would stop later code in the same
    // watch.
    watch.deadline = 0;
    end_open_script_stroke();
    if (watch.stopped != run_watch::stop::none)
        report_stop();
}

void c_angel_script::report_stop()
{
    const bool esc = watch.stopped == run_watch::stop::esc;
    const std::string text = esc ? ui_text("Esc でスクリプトを止めました", "The script was stopped by Esc")
                                 : ui_text("起動時のスクリプトが長すぎるので止めました",
                                           "The start-up script ran too long and was stopped");
    report(format_line(error_kind(), watch.section.c_str(), watch.row, text.c_str()));
}

void c_angel_script::execute()
{
    // Cleared before the run and not after it, so a canvas handle set while the script runs is
    // still there when Execute returns suspended.
    waiting_canvas = -1;
    const int result = context->Execute();
    // The script goes on later, so its open stroke is left alone.
    if (result == asEXECUTION_SUSPENDED)
        return;
    end_open_script_stroke();
    // An abort that did not come from the line callback has no stop reason and is not reported.
    if (result == asEXECUTION_ABORTED && watch.stopped != run_watch::stop::none)
        report_stop();
    if (result != asEXECUTION_EXCEPTION)
        return;
    const char* section = "";
    const int row = exception_place(context, section);
    report(format_line(error_kind(), section, row, context->GetExceptionString()));
}

void c_angel_script::add_menu_script(const std::string& file, const std::string& function, const std::string& title)
{
    menu_scripts.push_back(new c_menu_script{file, function, title, std::string()});
}

// The one host ----------------------------------------------------------------------------------

n_angel_script::n_angel_script()
{
    engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (!engine)
        throw "error";
    engine->SetEngineProperty(asEP_SCRIPT_SCANNER, 0);
    // Global initialisers run in the shared context, where Esc and the time limit reach them.
    engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, 0);
    require(engine->SetMessageCallback(asFUNCTION(script_message_callback), nullptr, asCALL_CDECL));
    register_script_addons(engine);
    set_script_menu_runner(::run_script_menu_command);
    // Published before the menu and the API are set up, because the message callback drops
    // messages while there is no host.
    published_host = this;
    try {
        load_script_menu(*this, script_folder_path());
        register_script_api(engine);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the pointer has
        // to be cleared here.
        published_host = nullptr;
        throw;
    }
    // Must come before init_globals, which runs the initialisers in this context.
    make_context();
    const std::string start_up = script_folder_path() + "kv.nas";
    c_module* kv = get_module("kv");
    if (file_exists(start_up)) {
        // The section name is what messages show, so an error in row 5 of kv.nas appears as
        // "test.nas(5)".
        kv->add_source("test.nas", read_script_file(start_up));
        // Marks the module as built by hand, so that run_function does not build it a second time.
        kv->built = true;
        if (kv->module->Build() >= 0)
            init_globals(*kv, kStartUpLimitMs);
    }
    set_script_resumer(resume_published_script);
}

n_angel_script::~n_angel_script()
{
    // The resumer goes first, so no canvas can continue a script while the host is taken apart.
    // The host is unpublished before the base class shuts the engine down, so messages from the
    // shutdown are dropped instead of opening a new window.
    set_script_resumer(nullptr);
    end_open_script_stroke();
    delete form;
    form = nullptr;
    published_host = nullptr;
    set_script_menu_runner(nullptr);
}

n_angel_script* n_angel_script::instance() { return published_host; }

void n_angel_script::show_script_window()
{
    if (!form)
        form = new TScriptForm();
    form->show_form();
}

void n_angel_script::puts(const std::string& text)
{
    if (form)
        form->append(text);
}

void n_angel_script::report(const std::string& line)
{
    debug_print_line(line);
    // Makes the window when there is none, so form is not null in the next line; puts, in
    // contrast, drops its text without a window.
    show_script_window();
    form->append(line);
}

std::string script_message_line(const asSMessageInfo& message)
{
    return format_line(message_kind(message.type), message.section, message.row, message.message);
}

void script_message_callback(const asSMessageInfo* message, void*)
{
    if (!message || !published_host)
        return;
    published_host->report_message(script_message_line(*message));
}

// The menu lists ------------------------------------------------------------------------------

void load_script_menu(c_angel_script& host, const std::string& folder)
{
    // The order of loading fixes each entry's index and with it its command id, so the user's list
    // comes first.
    for (const char* list : {"menu\\user_list.txt", "menu\\list.txt"}) {
        const std::string path = folder + list;
        if (!file_exists(path))
            continue;
        for (const std::string& line : split_menu_lines(read_file_text(path))) {
            const c_menu_script entry = parse_menu_line(line);
            host.add_menu_script(entry.file, entry.function, entry.title);
        }
    }
    // test01.nas gets the title "test1" and runs its function test. With 01, 02 and 04 present,
    // the gap ends the list after two entries.
    for (int n = 1; n <= 9; ++n) {
        const std::string file = "test0" + std::to_string(n) + ".nas";
        if (!file_exists(folder + "menu\\" + file))
            break;
        host.add_menu_script(file, "test", "test" + std::to_string(n));
    }
}

}  // namespace paint::nas

using paint::nas::n_angel_script;

namespace {

// The entry's module: the one its file has to itself ("menu" for an entry without a file).
std::string module_name_of(const paint::nas::c_menu_script& entry)
{
    // Entries that name the same file and no module of their own share one module, and so its
    // globals.
    if (!entry.module_name.empty())
        return entry.module_name;
    return entry.file.empty() ? std::string("menu") : entry.file;
}

// True when a script waits for a click, after ending one whose canvas went away (its view
// closed): that one could never be clicked on again.
bool script_waits(n_angel_script& host)
{
    const paint::CanvasView* waiting = get_canvas_by_handle(host.waiting_canvas);
    // A canvas that still exists but has left input mode 1 counts as gone too, since its clicks no
    // longer reach the script.
    if (host.is_suspended() && (!waiting || waiting->mouse_input_mode != 1))
        host.abort_suspended();
    return host.is_suspended();
}

}  // namespace

void run_menu_script(int index)
{
    n_angel_script* host = n_angel_script::instance();
    if (!host || index < 0 || index >= host->menu_scripts.size())
        throw "error";
    // Reached when a running script triggers a menu command; the shared context is busy, so the
    // request is dropped without a message.
    if (host->is_running())
        return;
    if (script_waits(*host)) {
        show_message_box(paint::ui_text("スクリプトがキャンバスのクリックを待っています。",
                                        "A script is waiting for a click on the canvas."),
                         0);
        return;
    }
    const paint::nas::c_menu_script& entry = *host->menu_scripts[index];
    const std::string module_name = module_name_of(entry);
    paint::nas::c_angel_script::c_module* module = host->get_module(module_name);
    // The file is read at the entry's first run only; its section is never added again.
    if (!module->find_source(entry.file)) {
        const std::string folder = paint::nas::script_folder_path() + "menu\\";
        // An entry without a file, or with a missing one, still stores an empty section, so later
        // runs find it and do not try the file again.
        module->add_source(entry.file, paint::nas::read_script_file(entry.file.empty() ? "" : folder + entry.file));
        // Makes run_function build the module with the new section before it looks for the
        // function.
        module->built = false;
    }
    host->run_function(module_name, "void " + entry.function + "()");
}

void run_script_menu_command(int id)
{
    // Id 37120 is entry 0 and 37122 is entry 2; an id outside the list ends in the "error"
    // exception of run_menu_script.
    if (n_angel_script::instance())
        run_menu_script(id - 37120);
}

int script_menu_entry_count()
{
    n_angel_script* host = n_angel_script::instance();
    return host ? host->menu_scripts.size() : 0;
}

std::string script_menu_entry_title(int index)
{
    n_angel_script* host = n_angel_script::instance();
    // Unlike run_menu_script, a bad index gives an empty title here and no exception.
    if (!host || index < 0 || index >= host->menu_scripts.size())
        return std::string();
    return host->menu_scripts[index]->title;
}
