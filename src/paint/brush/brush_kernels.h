#pragma once
// Dab kernels: functions that blend one row of a dab into the working sheet, identified by
// their address. A brush keeps two of them, chosen by its blend name and mix mode.
#include <string>

namespace paint {

struct brush_span;
using brush_kernel = void (*)(brush_span&);

void brush_px_normal(brush_span& span);
void brush_px_multiply(brush_span& span);
void brush_px_screen(brush_span& span);
void brush_px_add(brush_span& span);
void brush_px_darken(brush_span& span);
void brush_px_lighten(brush_span& span);
void brush_px_difference(brush_span& span);
void brush_px_linear_burn(brush_span& span);
void brush_px_linear_light(brush_span& span);
void brush_px_hardlight(brush_span& span);
void brush_px_overlay(brush_span& span);
void brush_px_pinlight(brush_span& span);
void brush_px_hsv(brush_span& span);
void brush_px_beta(brush_span& span);
void brush_px_alpha_add(brush_span& span);
void brush_px_none(brush_span& span);
void brush_px_mix_normal(brush_span& span);
void brush_px_mix_multiply(brush_span& span);
void brush_px_mix_screen(brush_span& span);
void brush_px_erase(brush_span& span);
void brush_px_border(brush_span& span);

// The kernel of a blend name (exact bytes; unknown names give brush_px_normal).
brush_kernel kernel_by_name(const std::string& name);
// Mix mode 5 has kernels of its own; any other mode uses kernel_by_name.
brush_kernel mix_kernel_by_name(const std::string& name, int mix_mode);

}  // namespace paint
