// The library's two exports, the only symbols it shows the program.
#include "kv_devu_qt/panels/kv_plugin.h"
#include "plugin_api/kv_devu_api.h"

#define KV_DEVU_EXPORT extern "C" __attribute__((visibility("default")))

KV_DEVU_EXPORT int kv_devu_get_api_version() { return kv_devu_api_version; }

// Called once per process; the block is the program's and is not checked beyond null.
KV_DEVU_EXPORT void kv_devu_init(KvDevuApi* block) {
    if (block) kvdevu::init_plugin(block);
}
