#pragma once
// The document reader and writer split a layer's tile rows into bands and run the bands side by
// side on the workers.
#include <functional>

namespace paint {

class c_task_mgr;

// Runs work(0) .. work(bands - 1): on the workers and the calling thread when there are workers
// and two bands or more, otherwise one after another on the calling thread. The first exception
// of a band is rethrown once every band is done.
void run_bands(c_task_mgr* workers, int bands, const std::function<void(int)>& work);

}  // namespace paint
