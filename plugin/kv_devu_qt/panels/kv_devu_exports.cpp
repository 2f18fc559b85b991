// The library's two exports, the only symbols it shows the program.
#include "kv_devu_qt/toolkit/host_tables.h"
#include "plugin_api/kv_devu_api.h"

#define KV_DEVU_EXPORT extern "C" __attribute__((visibility("default")))

KV_DEVU_EXPORT int kv_devu_get_api_version() { return kv_devu_api_version; }

// The host tables are taken at their fixed places in the block, not through its pointers.
KV_DEVU_EXPORT void kv_devu_init(KvDevuApi* block) {
    if (!block) return;
    kvdevu::set_host_tables(&block->host_op_table, &block->host_ui_op_table);
    kvdevu::set_factory_record(block->factories);
}
