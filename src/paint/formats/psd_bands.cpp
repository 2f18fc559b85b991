/*
 * Spreads numbered bands of work over the task manager's threads, or loops over them in place when
 * there are no workers or fewer than two bands.
 */
#include "paint/formats/psd_bands.h"

#include "paint/base/task_mgr.h"

namespace paint {

namespace {

class PsdBandTask : public c_task {
public:
    PsdBandTask(const std::function<void(int)>& work, int band) : work_(work), band_(band) {}
    void run() override { work_(band_); }

private:
    // A reference, not a copy: the caller's function has to outlive run_all.
    const std::function<void(int)>& work_;
    int band_;
};

}  // namespace

void run_bands(c_task_mgr* workers, int bands, const std::function<void(int)>& work)
{
    if (!workers || bands < 2) {
        for (int b = 0; b < bands; ++b)
            work(b);
        return;
    }
    for (int b = 0; b < bands; ++b)
        workers->add_task(new PsdBandTask(work, b));
    workers->run_all();
}

}  // namespace paint
