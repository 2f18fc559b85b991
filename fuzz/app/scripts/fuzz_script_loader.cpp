// The script files and the Script menu's lists are outside data: any bytes read as a list give
// entries whose file and function hold only their name characters and never throw, and any
// bytes built as a script section (as the host reads a file whole) only give messages.
#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptmath.h>
#include <angelscript/scriptstdstring.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/scripts/script_menu_list.h"

using namespace AngelScript;

namespace {

void ignore_message(const asSMessageInfo*, void*) {}

asIScriptEngine* engine()
{
    static asIScriptEngine* made = [] {
        asIScriptEngine* e = asCreateScriptEngine(ANGELSCRIPT_VERSION);
        e->SetEngineProperty(asEP_SCRIPT_SCANNER, 0);
        e->SetMessageCallback(asFUNCTION(ignore_message), nullptr, asCALL_CDECL);
        RegisterStdString(e);
        RegisterScriptArray(e, true);
        RegisterScriptMath(e);
        return e;
    }();
    return made;
}

bool only(const std::string& text, bool dots)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
              (dots && c == '.')))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : paint::nas::split_menu_lines(text)) {
        const paint::nas::c_menu_script entry = paint::nas::parse_menu_line(line);
        if (!only(entry.file, true) || !only(entry.function, false) || entry.title.size() > line.size())
            __builtin_trap();
    }
    asIScriptModule* module = engine()->GetModule("fuzz", asGM_ALWAYS_CREATE);
    module->AddScriptSection("fuzz.nas", text.data(), text.size(), 0);
    module->Build();
    module->Discard();
    return 0;
}
