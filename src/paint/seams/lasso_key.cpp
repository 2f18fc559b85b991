/*
 * Remembers one key for both lasso commands.
 */
#include "paint/seams/lasso_key.h"

namespace {
int stored_lasso_key = 0;
constexpr int kLassoToolCommand = 35874;
constexpr int kLassoFillToolCommand = 35877;
}  // namespace

int lasso_key() { return stored_lasso_key; }

void set_lasso_key(int key) { stored_lasso_key = key; }

void note_key_binding_for_lasso(int key, int command)
{
    // Both commands share the slot, so the later key wins: 35874 on key 76, then 35877 on key 70,
    // leaves 70.
    if (command == kLassoToolCommand || command == kLassoFillToolCommand)
        stored_lasso_key = key;
}
