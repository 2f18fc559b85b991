/*
 * Opens a file through an installed handler or, without one, through the desktop's URL opener, and
 * turns the yes-or-no outcome into the numeric codes ShellExecuteA's callers compare with 32. The
 * mutex guards the handler, which is copied out before use.
 */
#include "platform/win32_shell.h"

#include "platform/cp932.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

std::mutex g_lock;
kvplatform::shell_execute_handler g_handler;

bool open_with_desktop(const char* verb, const char* file)
{
    // The comparison is case-sensitive. A null verb has already been replaced by "open" in
    // ShellExecuteA.
    if (std::strcmp(verb, "open") != 0)
        return false;
    const QString path = QString::fromStdString(kvplatform::to_native_path(file));
    if (!QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

HINSTANCE result_code(std::intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int)
{
    if (!file)
        return result_code(2);
    // Calling a copy outside the lock lets the handler install another one without deadlocking.
    kvplatform::shell_execute_handler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        handler = g_handler;
    }
    const char* action = verb ? verb : "open";
    const bool done = handler ? handler(action, file) : open_with_desktop(action, file);
    // A missing file also ends as 31 here; 2 is answered just for a null name.
    return result_code(done ? 42 : 31);
}

namespace kvplatform {

shell_execute_handler set_shell_execute_handler(shell_execute_handler handler)
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::swap(g_handler, handler);
    return handler;
}

}  // namespace kvplatform
