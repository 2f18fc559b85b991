#pragma once
// Holds CApp, the base of the application object.
// The bottom of the application object: what must exist before anything else, namely the handle
// tables through which scripts and plug-ins name pictures and layers, and the 1-channel tile
// pool. The application listeners are kept in the engine's listener registry
// (paint/seams/app_listener.h), which the application broadcasts over.
#include <string>

#include "paint/seams/app_registry.h"
#include "platform/win32_gdi.h"

namespace paint {

class ScTileMgr;

class CApp {
public:
    CApp() = default;
    virtual ~CApp() = default;
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    // A text message to the application; ignored.
    virtual void on_message(std::string text) { (void)text; }
    // A memory device context compatible with the current main window's.
    virtual HDC create_compatible_dc() = 0;

    HandleTables handles;
    ScTileMgr* sc_tile_mgr = nullptr;
};

}  // namespace paint
