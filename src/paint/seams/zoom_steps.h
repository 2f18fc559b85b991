#pragma once
// The zoom-step list the wheel and the zoom commands step through. The application installs its
// list ("\config\scale.txt") while it exists; without it a fixed list: 0.0625, 0.125, 0.25,
// 0.3333, 0.5, 0.75, 1, 2, 4, 8 and 16. Factors compare as int(value x 10000).

// The first factor above z / the last below it; z itself when there is none.
double next_zoom_step(double z);
double prev_zoom_step(double z);
// The largest / smallest factor.
double max_zoom_step();
double min_zoom_step();

// The application's steps; every member set, or none (the fixed list).
struct zoom_step_source {
    double (*next)(double z) = nullptr;
    double (*prev)(double z) = nullptr;
    double (*max)() = nullptr;
    double (*min)() = nullptr;
};
void set_zoom_step_source(const zoom_step_source& source);
