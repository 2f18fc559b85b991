#include "paint/brush_engine/brush_bitmap_factory.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "paint/brush/brush_kernels.h"
#include "platform/win32_time.h"
#include "platform/win32_trace.h"

namespace paint {

namespace {

constexpr int kDefaultTipSide = 400;
constexpr double kExactSizeLimit = 60.0;  // dabs up to this diameter are resampled per dab

// The factory's working side: trunc(1.5 M + 2). A maximum size that is not a positive number
// counts as the default 400.
int32_t working_side(double max_brush_size) {
    const double m = max_brush_size > 0.0 && max_brush_size < 100000.0 ? max_brush_size : 400.0;
    return static_cast<int32_t>(m * 1.5 + 2.0);
}

}  // namespace

BrushBitmap_factory::BrushBitmap_factory(double max_brush_size)
    : cache(static_cast<size_t>(working_side(max_brush_size))),
      acc_h(working_side(max_brush_size), working_side(max_brush_size)),
      acc_v(working_side(max_brush_size), working_side(max_brush_size)),
      max_side(working_side(max_brush_size) - 2),
      scratch_tip(new BrushBitmap(working_side(max_brush_size))) {}

BrushBitmap_factory::~BrushBitmap_factory() = default;

void BrushBitmap_factory::set_src_bitmap(BrushBitmap* tip) {
    if (tip == source) return;
    const DWORD start = timeGetTime();
    source = tip;
    kept_sums.clear();
    ++source_changes;
    for (std::unique_ptr<BrushBitmap>& entry : cache) entry.reset();
    ++cache_changes;
    if (!tip) return;
    const int side = tip->side;
    if (cache.size() < static_cast<size_t>(side) + 1) cache.resize(static_cast<size_t>(side) + 1);
    cache[side].reset(tip->copy());
    ++cache_changes;
    cached_tip(side / 2);
    for (int n : {320, 240, 200}) cached_tip(n);
    OutputDebugStringA(("set_src_bitmap:" + std::to_string(timeGetTime() - start)).c_str());
}

void BrushBitmap_factory::lend_tip(BrushBitmap* tip, int count) {
    const bool usable = tip && tip->side >= 1 && count > 0;
    lent_tip = usable ? tip : nullptr;
    lent_count = usable ? count : 0;
}

BrushBitmap* BrushBitmap_factory::take_lent_tip() {
    BrushBitmap* tip = lent_tip;
    if (--lent_count <= 0) {
        lent_tip = nullptr;
        lent_count = 0;
    }
    return tip;
}

BrushBitmap* BrushBitmap_factory::tip_for(double a, double fx, double fy) {
    if (fx < 0.0) fx += 1.0;
    if (fy < 0.0) fy += 1.0;
    if (lent_tip || a <= kExactSizeLimit) return resample(a, fx, fy, scratch_tip.get());
    return cached_tip(static_cast<int>(a));
}

BrushBitmap* BrushBitmap_factory::cached_tip(int n) {
    if (n <= 0 || n >= cache_size()) return nullptr;
    if (cache[n]) return cache[n].get();
    BrushBitmap* tip = nullptr;
    if (2 * int64_t{n} < cache_size() && cache[2 * n]) {
        tip = halved(*cache[2 * n]);
    } else {
        // Built from the brush's own source: a tip lent for a few dabs never enters the cache.
        ensure_source();
        tip = resample_from(resample_source(n), n, 0.0, 0.0, nullptr);
    }
    if (tip) {
        cache[n].reset(tip);
        ++cache_changes;
    }
    return tip;
}

BrushBitmap* BrushBitmap_factory::halved(const BrushBitmap& big) const {
    BrushBitmap* tip = new BrushBitmap(big.side / 2);
    for (int y = 0; y < tip->side; ++y) {
        const uint16_t* top = big.row(2 * y);
        const uint16_t* bottom = big.row(2 * y + 1);
        uint16_t* out = tip->row(y);
        for (int x = 0; x < tip->side; ++x)
            out[x] = static_cast<uint16_t>((top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1]) >> 2);
    }
    return tip;
}

// The smallest cached copy at least 1.2 times the dab (and at least 2), else the source itself.
// The answer for a size is kept until the cache changes: dabs of a stroke come in few sizes.
BrushBitmap* BrushBitmap_factory::resample_source(double a) {
    const double wanted = std::max(2.0, 1.2 * a);
    const int first = wanted < cache_size() ? static_cast<int>(wanted) : cache_size();
    if (first == found.first && cache_changes == found.cache_changes) return found.tip;
    BrushBitmap* tip = source;
    for (int n = first; n < cache_size(); ++n)
        if (cache[n]) {
            tip = cache[n].get();
            break;
        }
    found = {first, cache_changes, tip};
    return tip;
}

void BrushBitmap_factory::ensure_source() {
    if (source) return;
    if (!default_tip) {
        default_tip.reset(new BrushBitmap(kDefaultTipSide));
        for (int y = 0; y < kDefaultTipSide; ++y) std::fill_n(default_tip->row(y), kDefaultTipSide, uint16_t{255});
    }
    set_src_bitmap(default_tip.get());
}

BrushBitmap* BrushBitmap_factory::resample(double a, double fx, double fy, BrushBitmap* reuse) {
    if (!lent_tip) ensure_source();
    BrushBitmap* src = lent_tip ? take_lent_tip() : resample_source(a);
    return resample_from(src, a, fx, fy, reuse);
}

BrushBitmap* BrushBitmap_factory::resample_from(BrushBitmap* src, double a, double fx, double fy, BrushBitmap* reuse) {
    if (!src || src->side < 1) return nullptr;
    if (acc_h.width < src->side + 2 || !(a >= 0.0) || a > max_side) return nullptr;
    if (!(fx >= 0.0 && fx <= 1.0 && fy >= 0.0 && fy <= 1.0)) return nullptr;
    if (reuse && std::ceil(std::max(fx, fy) + a) > reuse->capacity()) return nullptr;
    if (static_cast<int>(a * 256.0 / src->side) > 256) return enlarge(*src, a, fx, fy, reuse);
    return box_resample(*src, a, fx, fy, reuse);
}

namespace {

// Columns of a horizontal pass of a source of side d at scale e.
int pass_width(int d, int e) { return (255 + (d - 1) * e) / 256 + 2; }

// The value of every cell of a tip whose cells all hold one, else -1.
int32_t uniform_value(const BrushBitmap& tip) {
    if (tip.side < 1) return -1;
    const uint16_t v = tip.row(0)[0];
    for (int y = 0; y < tip.side; ++y) {
        const uint16_t* row = tip.row(y);
        if (std::any_of(row, row + tip.side, [v](uint16_t c) { return c != v; })) return -1;
    }
    return v;
}

// How much of each of the n tip pixels along an axis (in 256ths) the d source pixels cover, the
// first starting at phase and each e wide: the sum of the weights the box filter gives them there.
// (d <= 16384 and e <= 256: the ends fit an int.)
void axis_cover(int e, int phase, int d, int n, uint32_t* cover) {
    const int from = phase, to = phase + d * e;
    for (int r = 0; r < n; ++r) {
        const int lo = std::max(256 * r, from), hi = std::min(256 * r + 256, to);
        cover[r] = static_cast<uint32_t>(std::max(hi - lo, 0));
    }
}

// The box filter of a source whose d x d cells all hold v: v times the area of each tip pixel it
// covers, the product of the two axes' cover. The filter's own sum comes to the same integer,
// which fits 32 bits (65535 x 256 x 256 at most).
BrushBitmap* uniform_tip(uint32_t v, int d, int e, int n, int phase_x, int phase_y, BrushBitmap* reuse,
                         std::vector<uint32_t>& cover) {
    if (cover.size() < 2 * static_cast<size_t>(n)) cover.resize(2 * static_cast<size_t>(n));
    uint32_t* across = cover.data();
    uint32_t* down = across + n;
    axis_cover(e, phase_x, d, n, across);
    axis_cover(e, phase_y, d, n, down);
    BrushBitmap* tip = reuse ? reuse : new BrushBitmap(n);
    tip->side = n;
    for (int y = 0; y < n; ++y) {
        uint16_t* out = tip->row(y);
        const uint32_t row = v * down[y];
        for (int x = 0; x < n; ++x) out[x] = static_cast<uint16_t>((row * across[x]) >> 16);
    }
    return tip;
}

void box_weights(int e, int w1[256], int w2[256]) {
    for (int f = 0; f < 256; ++f) {
        w1[f] = f + e < 256 ? e : 256 - f;
        w2[f] = f + e < 256 ? 0 : f + e - 256;
    }
}

}  // namespace

// The tip of side n from the vertical sums, into reuse or a new tip.
BrushBitmap* BrushBitmap_factory::tip_from_sums(int n, BrushBitmap* reuse) const {
    BrushBitmap* tip = reuse ? reuse : new BrushBitmap(n);
    tip->side = n;
    for (int y = 0; y < n; ++y) {
        const uint32_t* in = acc_v.row(y);
        uint16_t* out = tip->row(y);
        for (int x = 0; x < n; ++x) out[x] = static_cast<uint16_t>(in[x] >> 16);
    }
    return tip;
}

bool BrushBitmap_factory::is_cache_entry(const BrushBitmap& tip) const {
    return tip.side >= 0 && tip.side < cache_size() && cache[tip.side].get() == &tip;
}

// The summed areas of a tip: (side + 1) rows of side + 1 values, value (y, v) the sum of the
// pixels above row y and left of column v.
void BrushBitmap_factory::build_area_sums(const BrushBitmap& src, std::vector<uint32_t>& sums) {
    const size_t d = static_cast<size_t>(src.side), w = d + 1;
    sums.assign(w * w, 0u);
    for (size_t y = 0; y < d; ++y) {
        const uint16_t* in = src.row(static_cast<int>(y));
        const uint32_t* above = sums.data() + y * w;
        uint32_t* out = sums.data() + (y + 1) * w;
        uint32_t row = 0;
        for (size_t v = 0; v < d; ++v) {
            row += in[v];
            out[v + 1] = above[v + 1] + row;
        }
    }
    ++area_sums_built_;
}

// The kept sums of the source or a cache entry, made the first time and kept until the source
// changes (none for a source of one value); null for a lent tip, whose sums are made every dab.
const BrushBitmap_factory::kept_area_sums* BrushBitmap_factory::kept_sums_of(const BrushBitmap& src) {
    if (&src != source && !is_cache_entry(src)) return nullptr;
    for (const kept_area_sums& kept : kept_sums)
        if (kept.src == &src) return &kept;
    // A source of one value is never filtered: it needs no sums.
    kept_sums.push_back({&src, {}, uniform_value(src)});
    if (kept_sums.back().uniform < 0) build_area_sums(src, kept_sums.back().sums);
    return &kept_sums.back();
}

// Area-weighted box filter with 8-bit sub-pixel phases, one pass per axis. One source pixel is
// e/256 of a tip pixel wide (e <= 256, so it covers at most two) and its weights add up to e in
// each pass: a covered tip pixel of value 255 stays 255. The horizontal pass is never made whole:
// the rows of its running sums that the tip's rows need come from the source's summed areas,
// and the row kernel takes each tip row from four of them, so the work grows with the tip and
// not with its source. Sums are taken modulo 2^32 and every true value fits, so the order of the
// additions does not matter and the tip is the plain filter's to the bit.
BrushBitmap* BrushBitmap_factory::box_resample(const BrushBitmap& src, double a, double fx, double fy,
                                               BrushBitmap* reuse) {
    const int d = src.side;
    const int e = static_cast<int>(a * 256.0 / d);
    const int n = static_cast<int>(std::ceil(std::max(fx, fy) + a));
    const int phase_x = static_cast<int>(fx * 256.0), phase_y = static_cast<int>(fy * 256.0);
    // A source of one value everywhere (the default tip and its copies) needs no filtering.
    const kept_area_sums* sums = kept_sums_of(src);
    if (sums && sums->uniform >= 0)
        return uniform_tip(static_cast<uint32_t>(sums->uniform), d, e, n, phase_x, phase_y, reuse, axis_covers);
    memo_tip* kept = reuse ? memo_slot(src, e, n, phase_x, phase_y) : nullptr;
    if (kept && kept->src == &src && kept->sources == source_changes && kept->scale == e && kept->side == n &&
        kept->phase_x == phase_x && kept->phase_y == phase_y) {
        reuse->side = n;
        for (int y = 0; y < n; ++y) std::copy_n(kept->cells + y * n, n, reuse->row(y));
        return reuse;
    }
    const int columns = std::min(n, pass_width(d, e));
    if (!sums) build_area_sums(src, passing_sums);
    const uint32_t* areas = sums ? sums->sums.data() : passing_sums.data();
    const box_span* row_spans = row_spans_for(d, e, phase_y, n);
    kept_pass& pass = pass_for(src, sums != nullptr, d, e, phase_x, columns);
    // Only the rows of the pass that the tip's rows read are made, each once.
    if (pass.unmade > 0) {
        rows_to_make.clear();
        for (int r = 0; r < n; ++r) {
            const box_span& s = row_spans[r];
            for (int k : {s.before, s.first, s.last, s.after}) {
                if (pass.made[k]) continue;
                pass.made[k] = 1;
                rows_to_make.push_back(k);
            }
        }
        pass.unmade -= static_cast<int>(rows_to_make.size());
        if (!rows_to_make.empty()) make_pass_rows(areas, d, e, phase_x, pass);
    }
    tip_rows_job job;
    job.sums = pass.rows.data();
    job.sums_stride = pass.stride;
    job.rows = d;
    job.step = e;
    job.phase = phase_y;
    BrushBitmap* tip = reuse ? reuse : new BrushBitmap(n);
    tip->side = n;
    job.tip = tip->row(0);
    job.tip_stride = tip->stride;
    job.side = n;
    job.columns = columns;
    job.row_spans = row_spans;
    box_filter_rows(job);
    if (kept) {
        *kept = memo_tip{&src, source_changes, e, n, phase_x, phase_y, {}};
        for (int y = 0; y < n; ++y) std::copy_n(tip->row(y), n, kept->cells + y * n);
    }
    return tip;
}

// The pass of the columns at the phase, its rows unmade when it is new: one of the kept ones for
// the source and the cache entries while it fits their size, else the passing one, made again
// for every dab.
BrushBitmap_factory::kept_pass& BrushBitmap_factory::pass_for(const BrushBitmap& src, bool keep, int d, int e,
                                                             int phase_x, int columns) {
    // The vertical pass reads each row up to its columns rounded up to 8.
    const int64_t stride = (int64_t{columns} + 7) / 8 * 8, values = (int64_t{d} + 1) * stride;
    kept_pass* pass = &passing;
    if (keep && values * 4 <= kMostPassBytes && phase_x >= 0 && phase_x < kPassSlots) {
        if (kept_passes.empty()) kept_passes.resize(kPassSlots);
        pass = &kept_passes[static_cast<size_t>(phase_x)];
        if (pass->src == &src && pass->sources == source_changes && pass->scale == e && pass->columns == columns)
            return *pass;
    }
    pass->src = &src;
    pass->sources = source_changes;
    pass->scale = e;
    pass->columns = columns;
    pass->stride = stride;
    if (pass->rows.size() < static_cast<size_t>(values)) pass->rows.resize(static_cast<size_t>(values));
    pass->made.assign(static_cast<size_t>(d) + 1, 0);
    pass->unmade = d + 1;
    return *pass;
}

// The spans of the tip rows at the row phase, kept for each phase while the source's side, the
// scale and the tip's side stay.
const box_span* BrushBitmap_factory::row_spans_for(int d, int e, int phase_y, int n) {
    kept_row_spans* kept = &passing_row_spans;
    if (phase_y >= 0 && phase_y < kPassSlots) {
        if (row_spans_by_phase.empty()) row_spans_by_phase.resize(kPassSlots);
        kept = &row_spans_by_phase[static_cast<size_t>(phase_y)];
        if (kept->inputs == d && kept->scale == e && kept->side == n) return kept->spans.data();
    }
    kept->inputs = d;
    kept->scale = e;
    kept->side = n;
    kept->spans.resize(static_cast<size_t>(n));
    box_spans(e, phase_y, d, 0, n, kept->spans.data());
    return kept->spans.data();
}

// The rows of rows_to_make of the pass at the phase, from the summed areas.
void BrushBitmap_factory::make_pass_rows(const uint32_t* areas, int d, int e, int phase_x, kept_pass& pass) {
    column_spans.resize(static_cast<size_t>(pass.columns));
    box_spans(e, phase_x, d, 0, pass.columns, column_spans.data());
    pass_rows_job rows;
    rows.areas = areas;
    rows.areas_stride = d + 1;
    rows.rows = rows_to_make.data();
    rows.row_count = static_cast<int>(rows_to_make.size());
    rows.out = pass.rows.data();
    rows.out_stride = pass.stride;
    box_pass_rows(rows, pass_columns_of(e, pass.columns));
}

// The column spans laid out for the pass kernel, one array per field.
pass_columns BrushBitmap_factory::pass_columns_of(int e, int columns) {
    const size_t count = static_cast<size_t>(columns);
    column_last.resize(count);
    column_after.resize(count);
    column_w_last.resize(count);
    column_w_before.resize(count);
    for (size_t x = 0; x < count; ++x) {
        column_last[x] = column_spans[x].last;
        column_after[x] = column_spans[x].after;
        column_w_last[x] = column_spans[x].w_last;
        column_w_before[x] = column_spans[x].w_before;
    }
    pass_columns pass;
    pass.last = column_last.data();
    pass.after = column_after.data();
    pass.w_last = column_w_last.data();
    pass.w_before = column_w_before.data();
    pass.first = columns > 0 ? column_spans[0].first : 0;
    pass.step = static_cast<uint32_t>(e);
    pass.count = columns;
    return pass;
}

// The memo's slot for a small tip of the source or a cache entry (whose cells stay as they are
// until the source changes); null for larger tips and passing ones.
BrushBitmap_factory::memo_tip* BrushBitmap_factory::memo_slot(const BrushBitmap& src, int e, int n, int phase_x,
                                                             int phase_y) {
    if (n > kMemoSide || (&src != source && !is_cache_entry(src))) return nullptr;
    if (memo.empty()) memo.resize(kMemoSlots);
    const uint32_t key = (static_cast<uint32_t>(phase_x) * 0x9E3779B1u) ^ (static_cast<uint32_t>(phase_y) * 0x85EBCA77u) ^
                         (static_cast<uint32_t>(e) * 0xC2B2AE3Du) ^ static_cast<uint32_t>(n);
    return &memo[(key ^ (key >> 15)) % kMemoSlots];
}

BrushBitmap* BrushBitmap_factory::box_resample_plain(const BrushBitmap& src, double a, double fx, double fy,
                                                     BrushBitmap* reuse) {
    const int d = src.side;
    const int e = static_cast<int>(a * 256.0 / d);
    int w1[256], w2[256];
    box_weights(e, w1, w2);
    const int n = static_cast<int>(std::ceil(std::max(fx, fy) + a));
    acc_h.fill_rect(0, 0, n + 1, d + 1, 0);
    acc_v.fill_rect(0, 0, n + 1, n + 1, 0);
    for (int y = 0; y < d; ++y) {
        const uint16_t* in = src.row(y);
        uint32_t* out = acc_h.row(y);
        int p = static_cast<int>(fx * 256.0);
        for (int v = 0; v < d; ++v, p += e) {
            out[p >> 8] += in[v] * w1[p & 255];
            out[(p >> 8) + 1] += in[v] * w2[p & 255];
        }
    }
    for (int x = 0; x <= n; ++x) {
        int p = static_cast<int>(fy * 256.0);
        for (int y = 0; y <= d; ++y, p += e) {
            const uint32_t v = acc_h.row(y)[x];
            acc_v.row(p >> 8)[x] += v * w1[p & 255];
            acc_v.row((p >> 8) + 1)[x] += v * w2[p & 255];
        }
    }
    return tip_from_sums(n, reuse);
}

// A dab larger than its source: bilinear interpolation between source pixel centres, with the
// zero border around the source fading the edges. Weights are 8-bit and add up to 65536, so a
// covered tip pixel of a full source is 255 and no value exceeds 255.
BrushBitmap* BrushBitmap_factory::enlarge(const BrushBitmap& src, double a, double fx, double fy,
                                          BrushBitmap* reuse) const {
    const int d = src.side;
    const int n = static_cast<int>(std::ceil(std::max(fx, fy) + a));
    const double scale = d / a;
    BrushBitmap* tip = reuse ? reuse : new BrushBitmap(n);
    tip->side = n;
    // Source coordinate of a tip pixel centre, in 1/256 of a source pixel from the first centre.
    auto position = [&](int i, double offset) {
        return static_cast<int64_t>(std::floor(((i + 0.5 - offset) * scale - 0.5) * 256.0));
    };
    auto sample = [&](int64_t x, int64_t y) -> uint32_t {
        if (x < -1 || y < -1 || x > d || y > d) return 0;
        return src.row(static_cast<int>(y))[x];
    };
    for (int y = 0; y < n; ++y) {
        const int64_t py = position(y, fy), y0 = py >> 8;
        const uint32_t ny = static_cast<uint32_t>(py & 255);
        uint16_t* out = tip->row(y);
        for (int x = 0; x < n; ++x) {
            const int64_t px = position(x, fx), x0 = px >> 8;
            const uint32_t nx = static_cast<uint32_t>(px & 255);
            const uint32_t top = sample(x0, y0) * (256 - nx) + sample(x0 + 1, y0) * nx;
            const uint32_t bottom = sample(x0, y0 + 1) * (256 - nx) + sample(x0 + 1, y0 + 1) * nx;
            out[x] = static_cast<uint16_t>((top * (256 - ny) + bottom * ny) >> 16);
        }
    }
    return tip;
}

BrushBitmap* BrushBitmap_factory::rotated_tip_for(double a, double fx, double fy, double angle, BrushBitmap* reuse,
                                                  int* margin) {
    if (fx < 0.0) fx += 1.0;
    if (fy < 0.0) fy += 1.0;
    BrushBitmap* src = nullptr;
    if (lent_tip) {
        src = take_lent_tip();
    } else {
        const int n = static_cast<int>(std::max(1.0, a));
        src = n >= 1 && n < cache_size() ? cached_tip(n) : source;
    }
    if (!src || src->side < 1 || !(a > 0.0) || a > max_side) return nullptr;
    if (!src->border_clean) {
        const int s = src->side;
        std::fill_n(src->row(-1) - 1, s + 2, uint16_t{0});
        std::fill_n(src->row(s) - 1, s + 2, uint16_t{0});
        for (int y = 0; y < s; ++y) src->row(y)[-1] = src->row(y)[s] = 0;
        src->border_clean = 1;
    }
    const double c = std::cos(angle), s = std::sin(angle);
    const int m = std::max(0, static_cast<int>(std::ceil(std::max(std::fabs(c - s) - 1.0, std::fabs(s + c) - 1.0) * a / 2.0)));
    const int side = static_cast<int>(a + 3.0) + 2 * m;
    // The tip must fit the storage it is written into and the dab buffers built for 1.5 M.
    if (side > (reuse ? reuse->capacity() : scratch_tip->capacity())) return nullptr;
    if (margin) *margin = m;
    BrushBitmap* tip = reuse ? reuse : new BrushBitmap(side);
    tip->side = side;

    const int d = src->side;
    const double k = d / a, u = (1.0 - fx - m - a / 2.0) * k, v = (1.0 - fy - m - a / 2.0) * k;
    // 16.16 fixed point, held in 64 bits: a tiny dab of a large lent tip steps far per pixel.
    auto fixed = [](double value) { return static_cast<int64_t>(value * 65536.0); };
    const int64_t start_x = fixed(c * u - s * v + d / 2.0), start_y = fixed(s * u + c * v + d / 2.0);
    const int64_t col_x = fixed(c * k), col_y = fixed(s * k), row_x = fixed(-s * k), row_y = fixed(c * k);
    for (int i = 0; i < side; ++i) {
        int64_t X = start_x + i * row_x, Y = start_y + i * row_y;
        uint16_t* out = tip->row(i);
        for (int j = 0; j < side; ++j, X += col_x, Y += col_y) {
            const int64_t x0 = X >> 16, y0 = Y >> 16;
            if (X < 0 || Y < 0 || x0 - 1 >= d || y0 - 1 >= d) {
                out[j] = 0;
                continue;
            }
            const uint32_t l = (X >> 8) & 255, nn = (Y >> 8) & 255;
            const uint16_t* p = src->row(static_cast<int>(y0) - 1) + x0;
            const uint16_t* q = src->row(static_cast<int>(y0)) + x0;
            const uint32_t value = ((p[-1] * (255 - l) + p[0] * l) * (255 - nn) + nn * (q[0] * l + q[-1] * (255 - l))) >> 16;
            out[j] = static_cast<uint8_t>(value);
        }
    }
    return tip;
}

BrushBitmap_factory* BrushBitmapFactory::current_factory() {
    if (current) return current;
    if (factories.empty()) factories.emplace_back(new BrushBitmap_factory(max_brush_size_));
    current = factories.front().get();
    return current;
}

BrushBitmap_factory* BrushBitmapFactory::advance() {
    current_factory();
    index = index + 1 < static_cast<int32_t>(factories.size()) ? index + 1 : 0;
    current = factories[index].get();
    return current;
}

BrushBitmap* BrushBitmapFactory::next_scaled_tip(double a, double fx, double fy) {
    return advance()->tip_for(a, fx, fy);
}

BrushBitmap* BrushBitmapFactory::next_scratch() { return advance()->scratch(); }

BrushBitmap* BrushBitmapFactory::next_rotated_tip(double a, double fx, double fy, double angle, int* margin) {
    BrushBitmap_factory* factory = advance();
    return factory->rotated_tip_for(a, fx, fy, angle, factory->scratch(), margin);
}

}  // namespace paint
