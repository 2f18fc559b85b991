#pragma once
// The tip factory: turns the brush's tip image into the tip of every dab, at the dab's exact
// diameter and sub-pixel position (up to 60 pixels), from a cache of reduced copies (larger
// dabs), or turned by the dab's angle. Brush types may lend it a tip for a number of dabs.
#include <cstdint>
#include <memory>
#include <vector>

#include "paint/bitmap/bitmap.h"
#include "paint/brush/brush_kernels.h"
#include "paint/brush/brush_bitmap.h"

namespace paint {

class BrushBitmap_factory {
public:
    // M is the maximum brush size; the cache, the accumulators and the scratch tip are sized
    // for dabs up to 1.5 M. Throws kv_bad_alloc when the memory cannot be had.
    explicit BrushBitmap_factory(double max_brush_size);
    virtual ~BrushBitmap_factory();
    BrushBitmap_factory(const BrushBitmap_factory&) = delete;
    BrushBitmap_factory& operator=(const BrushBitmap_factory&) = delete;

    // Makes the tip (not owned) the source and rebuilds the cache; nothing when it already is.
    void set_src_bitmap(BrushBitmap* tip);
    // The tip (not owned) serves the next count dabs. A null tip, one smaller than one pixel or
    // a count below 1 ends a loan.
    void lend_tip(BrushBitmap* tip, int count);

    // The tip of an unturned dab of diameter a at offsets fx, fy (in [-1, 1]; negative ones have
    // 1 added): resampled into the scratch tip up to 60 pixels or with a lent tip, else the
    // cached tip of side trunc(a). Null when the request cannot be served.
    BrushBitmap* tip_for(double a, double fx, double fy);
    // The tip turned by angle (radians), into reuse when given, else a new tip the caller owns;
    // margin receives how much larger than the dab it is on each side. Null when no source or
    // when the tip would not fit reuse (or the scratch tip's size).
    BrushBitmap* rotated_tip_for(double a, double fx, double fy, double angle, BrushBitmap* reuse, int* margin);
    // The cache entry of side n, built when missing; null outside the cache.
    BrushBitmap* cached_tip(int n);
    // The source resampled to diameter a at offsets fx, fy in [0, 1], into reuse or a new tip.
    BrushBitmap* resample(double a, double fx, double fy, BrushBitmap* reuse);

    // The plain box filter of src to diameter a at offsets fx, fy, into reuse or a new tip: the
    // reference the factory's resampling agrees with to the bit.
    BrushBitmap* box_resample_plain(const BrushBitmap& src, double a, double fx, double fy, BrushBitmap* reuse);

    BrushBitmap* scratch() const { return scratch_tip.get(); }
    int cache_size() const { return static_cast<int>(cache.size()); }
    // Summed-area tables made so far: one per source or cache entry that dabs are resampled
    // from, whatever their sizes and offsets (none for one whose cells all hold one value).
    int64_t area_sums_built() const { return area_sums_built_; }

    std::vector<std::unique_ptr<BrushBitmap>> cache;  // entry n: the source at side n
    BrushBitmap* source = nullptr;
    BrushBitmap* lent_tip = nullptr;
    int32_t lent_count = 0;
    c_bitmap<uint32_t> acc_h;
    c_bitmap<uint32_t> acc_v;
    int32_t max_side = 0;
    std::unique_ptr<BrushBitmap> scratch_tip;
    std::unique_ptr<BrushBitmap> default_tip;

private:
    // The cache entry resample_source found last, for the first index it looked at.
    struct found_source {
        int first = -1;
        uint64_t cache_changes = 0;
        BrushBitmap* tip = nullptr;
    };
    uint64_t cache_changes = 0;  // entries made or dropped so far
    found_source found;
    // The summed areas of the source and of the cache entries that tips were resampled from,
    // or the value of every cell of one whose cells are all the same (else -1; it has no sums).
    struct kept_area_sums {
        const BrushBitmap* src = nullptr;
        std::vector<uint32_t> sums;
        int32_t uniform = -1;
    };
    std::vector<kept_area_sums> kept_sums;
    std::vector<uint32_t> passing_sums;   // of a lent tip
    int64_t area_sums_built_ = 0;
    // The small tips made last, for dabs that come back to a size and sub-pixel phases already
    // seen (a tip is a function of its source, scale, side and two phases): straight strokes
    // and strokes drawn again under correction repeat them.
    static constexpr int kMemoSide = 8;
    static constexpr int kMemoSlots = 1024;
    struct memo_tip {
        const BrushBitmap* src = nullptr;
        uint64_t sources = 0;  // source_changes when made
        int32_t scale = -1, side = 0, phase_x = 0, phase_y = 0;
        uint16_t cells[kMemoSide * kMemoSide];
    };
    std::vector<memo_tip> memo;
    uint64_t source_changes = 0;
    memo_tip* memo_slot(const BrushBitmap& src, int e, int n, int phase_x, int phase_y);
    std::vector<box_span> column_spans;   // of the dab being resampled
    std::vector<int32_t> column_last, column_after;  // column_spans as the pass kernel reads them
    std::vector<uint32_t> column_w_last, column_w_before;
    // The spans of the tip rows at one row phase (a function of the source's side, the scale, the
    // phase and the tip's side).
    struct kept_row_spans {
        int32_t inputs = -1, scale = -1, side = -1;
        std::vector<box_span> spans;
    };
    std::vector<kept_row_spans> row_spans_by_phase;
    kept_row_spans passing_row_spans;
    const box_span* row_spans_for(int d, int e, int phase_y, int n);
    std::vector<uint32_t> axis_covers;    // of a dab from a source of one value
    // The rows of the horizontal pass made so far for one source, scale and column phase: dabs of
    // one size come back to the same column phases (there are 257), and each dab needs only the
    // rows its row phase picks, so a row is made the first time a dab reads it and kept until the
    // source, the scale or the tip's columns change.
    struct kept_pass {
        const BrushBitmap* src = nullptr;
        uint64_t sources = 0;  // source_changes when keyed
        int32_t scale = -1, columns = 0;
        int64_t stride = 0;
        std::vector<uint32_t> rows;  // source side + 1 rows of stride values
        std::vector<uint8_t> made;   // per row: 1 when it holds its sums
        int32_t unmade = 0;          // rows not made yet
    };
    static constexpr int kPassSlots = 257;                 // one per sub-pixel phase
    static constexpr int64_t kMostPassBytes = 20 * 1024;   // larger passes are made for every dab
    std::vector<kept_pass> kept_passes;
    kept_pass passing;                   // of a lent tip or a large pass
    std::vector<int32_t> rows_to_make;   // rows of the pass the dab reads that are not made yet
    kept_pass& pass_for(const BrushBitmap& src, bool keep, int d, int e, int phase_x, int columns);
    void make_pass_rows(const uint32_t* areas, int d, int e, int phase_x, kept_pass& pass);
    void build_area_sums(const BrushBitmap& src, std::vector<uint32_t>& sums);
    const kept_area_sums* kept_sums_of(const BrushBitmap& src);
    pass_columns pass_columns_of(int e, int columns);
    bool is_cache_entry(const BrushBitmap& tip) const;
    BrushBitmap* tip_from_sums(int n, BrushBitmap* reuse) const;

    BrushBitmap* take_lent_tip();
    // Makes the all-covering 400 x 400 default tip the source when there is none.
    void ensure_source();
    BrushBitmap* resample_from(BrushBitmap* src, double a, double fx, double fy, BrushBitmap* reuse);
    BrushBitmap* resample_source(double a);
    BrushBitmap* halved(const BrushBitmap& big) const;
    BrushBitmap* box_resample(const BrushBitmap& src, double a, double fx, double fy, BrushBitmap* reuse);
    BrushBitmap* enlarge(const BrushBitmap& src, double a, double fx, double fy, BrushBitmap* reuse) const;
};

// The engine's holder of tip factories (one in this program) and its rotation over them.
class BrushBitmapFactory {
public:
    explicit BrushBitmapFactory(double max_brush_size) : max_brush_size_(max_brush_size) {}

    // The current factory, made when there is none.
    BrushBitmap_factory* current_factory();
    // Advance to the next factory and give its tip_for, respectively its scratch tip.
    BrushBitmap* next_scaled_tip(double a, double fx, double fy);
    BrushBitmap* next_scratch();
    // Advance to the next factory and give its rotated tip, built into its scratch tip.
    BrushBitmap* next_rotated_tip(double a, double fx, double fy, double angle, int* margin);
    void update_tip(BrushBitmap* tip, int count) { current_factory()->lend_tip(tip, count); }
    void set_tip_source(BrushBitmap* tip) {
        if (tip) current_factory()->set_src_bitmap(tip);
    }

    std::vector<std::unique_ptr<BrushBitmap_factory>> factories;
    BrushBitmap_factory* current = nullptr;
    int32_t index = 0;

private:
    BrushBitmap_factory* advance();
    double max_brush_size_;
};

}  // namespace paint
