/*
 * Keeps the pointers handed in by the setters and gives them back on request. Nothing is copied or
 * freed here, so the tables must outlive their use.
 */
#include "kv_devu_qt/toolkit/host_tables.h"

namespace kvdevu {

namespace {

KvHostOps* g_host_ops = nullptr;
KvHostUiOps* g_host_ui_ops = nullptr;
KvDevuFactories* g_factories = nullptr;

}  // namespace

KvHostOps* host_ops() { return g_host_ops; }

KvHostUiOps* host_ui_ops() { return g_host_ui_ops; }

void set_host_tables(KvHostOps* ops, KvHostUiOps* ui_ops) {
    g_host_ops = ops;
    g_host_ui_ops = ui_ops;
}

KvDevuFactories* factory_record() { return g_factories; }

void set_factory_record(KvDevuFactories* record) { g_factories = record; }

// Asks the program at each call, so a changed window is noticed.
HWND host_main_window() {
    KvHostUiOps* ui = host_ui_ops();
    return ui && ui->get_main_window ? ui->get_main_window() : nullptr;
}

}  // namespace kvdevu
