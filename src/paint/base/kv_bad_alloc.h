#pragma once
// Thrown (by value) when the C allocator cannot supply tile or bitmap memory.
namespace paint {

struct kv_bad_alloc {};

}  // namespace paint
