#pragma once
// Holds c_paint_app.
// The application object that is made: its constructor creates every service in order, and it
// keeps the layer panel's four icons.
#include <QPixmap>

#include <memory>

#include "app/core/app_object.h"
#include "app/scripts/script_host.h"

namespace paint {

class c_paint_app : public c_app0 {
public:
    // Throws what a service's constructor throws; what was built is taken down again.
    c_paint_app();
    ~c_paint_app() override;

    QPixmap layer_visible0, layer_visible1, folder_open, folder_close;
    // Made last, once everything scripts reach exists; deleted first.
    std::unique_ptr<nas::n_angel_script> script_host;
};

}  // namespace paint
