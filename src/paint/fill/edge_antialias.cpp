/*
 * Softens a hard fill by adding a one-pixel ring around it and fading that ring. antialias_edges
 * has dilate_cross write fill and ring to R, then visits the ring pixels still at 255; from each,
 * walks along the row, the column and both diagonals find where the ring ends, and antialias_ramp
 * lowers the pixels between. The walks rely on R marking the ring, so the dilation must be
 * complete before the first ramp.
 */
#include "paint/fill/edge_antialias.h"

#include <algorithm>

namespace paint {

namespace {

using mask = c_bitmap<unsigned char>;

struct area {
    int x0, y0, x1, y1;
    bool inside(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

struct ring {
    mask& r;
    const mask& f;
    area box;

    unsigned char rv(int x, int y) const { return box.inside(x, y) ? r.row(y)[x] : 0; }
    unsigned char fv(int x, int y) const { return box.inside(x, y) ? f.row(y)[x] : 0; }

    // Steps taken from (x, y) in direction (dx, dy) and the fill value where the walk stopped.
    int walk(int x, int y, int dx, int dy, int& end_value) const
    {
        int steps = 0;
        // Ends on the first fill pixel, on the first pixel outside the ring or box, or without a
        // step at the bitmap's border. Only the first case gives a non-zero end_value.
        while (rv(x, y) != 0) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || nx >= f.width || ny < 0 || ny >= f.height)
                break;
            x = nx;
            y = ny;
            ++steps;
            if (fv(x, y) != 0)
                break;
        }
        end_value = fv(x, y);
        return steps;
    }

    // The walks both ways along (dx, dy); ramps the pixels between their ends when they lie more
    // than `apart` steps apart (or, with exact, not exactly `apart`). Returns whether it ran.
    bool ramp_axis(int x, int y, int dx, int dy, bool exact, int apart)
    {
        int a = 0, b = 0;
        const int back = walk(x, y, -dx, -dy, a), ahead = walk(x, y, dx, dy, b);
        // One step each way gives a span of 2, which leaves just the pixel itself between the
        // ends.
        const int span = back + ahead;
        if (exact ? span == apart : span <= apart)
            return false;
        const int64_t step = int64_t{dy} * r.stride + dx;
        unsigned char* first = r.row(y - dy * back) + (x - dx * back) + step;
        antialias_ramp(first, span - 1, a, b, step);
        return true;
    }

    void treat(int x, int y)
    {
        // The results are joined with |=, not ||, so that all four directions run; 127 is left for
        // a pixel where none did.
        bool ran = ramp_axis(x, y, 1, 0, true, 2);
        ran |= ramp_axis(x, y, 0, 1, true, 2);
        ran |= ramp_axis(x, y, 1, 1, false, 3);
        ran |= ramp_axis(x, y, -1, 1, false, 3);
        if (!ran)
            r.row(y)[x] = 127;
    }
};

area clip(const mask& m, int x0, int y0, int x1, int y1)
{
    return {std::max(x0, 0), std::max(y0, 0), std::min(x1, m.width), std::min(y1, m.height)};
}

}  // namespace

void antialias_ramp(unsigned char* first, int n, int a, int b, int64_t step)
{
    const int d = n + 1;
    if (n <= 0)
        return;
    auto lower = [](unsigned char* p, double value) {
        *p = static_cast<unsigned char>(std::min<int>(*p, static_cast<int>(value)));
    };
    // With n = 3 and both ends 0, d is 4 and inc 127: the outer pixels are capped at 127, the
    // middle one at 254. The indices meet in the middle, so value stays within 0 to 255.
    if ((a == 0 && b == 0) || (a == 255 && b == 255)) {
        const int inc = a == 0 ? 510 / d : -510 / d;
        int value = a == 0 ? inc : 255 + inc;
        for (int i = 0, j = n - 1; i <= j; ++i, --j, value += inc) {
            lower(first + i * step, value);
            lower(first + j * step, value);
        }
        return;
    }
    // From a = 255 to b = 0 with n = 3, inc is -63.75 and the caps are 191, 127 and 63.
    const double inc = static_cast<double>(b - a) / d;
    double value = a + inc;
    for (int k = 0; k < n; ++k, value += inc)
        lower(first + k * step, value);
}

// R and F must be separate bitmaps, because a pixel's left and upper neighbours are read from F
// after their results were written to R.
void dilate_cross(mask& r, const mask& f, int x0, int y0, int x1, int y1)
{
    if (r.width != f.width || r.height != f.height)
        throw "error";
    const area box = clip(f, x0, y0, x1, y1);
    for (int y = box.y0; y < box.y1; ++y) {
        const unsigned char* line = f.row(y);
        const unsigned char* up = y > box.y0 ? f.row(y - 1) : nullptr;
        const unsigned char* down = y + 1 < box.y1 ? f.row(y + 1) : nullptr;
        unsigned char* out = r.row(y);
        for (int x = box.x0; x < box.x1; ++x) {
            const bool set = line[x] || (x > box.x0 && line[x - 1]) || (x + 1 < box.x1 && line[x + 1]) ||
                             (up && up[x]) || (down && down[x]);
            out[x] = set ? 255 : 0;
        }
    }
}

void antialias_edges(mask& r, const mask& f, int x0, int y0, int x1, int y1)
{
    dilate_cross(r, f, x0, y0, x1, y1);
    ring walker{r, f, clip(f, x0, y0, x1, y1)};
    for (int y = walker.box.y0; y < walker.box.y1; ++y)
        for (int x = walker.box.x0; x < walker.box.x1; ++x)
            if (f.row(y)[x] == 0 && r.row(y)[x] == 255)
                walker.treat(x, y);
}

}  // namespace paint
