#include "paint/formats/psd_form.h"

namespace paint {

namespace {
PsdForm* live_form = nullptr;
}

PsdForm::PsdForm() : previous_(live_form) { live_form = this; }

PsdForm::~PsdForm() { live_form = previous_; }

PsdForm* PsdForm::live() { return live_form; }

}  // namespace paint
