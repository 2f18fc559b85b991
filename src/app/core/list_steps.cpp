/*
 * Picks the next or previous zoom factor or brush size from a list of text entries, and maintains
 * lists of texts and folders that keep the newest entry last. The step functions share two scans,
 * one from each end, which stop at the first readable number their test accepts. Nothing is
 * sorted, so a step reaches the nearest value only in a list written in ascending order.
 */
#include "app/core/list_steps.h"

#include <climits>
#include <cmath>
#include <optional>

#include "paint/base/utility.h"
#include "platform/cp932.h"

namespace paint {

const char* const kDefaultZoomSteps = "0.0625\r\n0.125\r\n0.25\r\n0.3333\r\n0.5\r\n0.75\r\n1\r\n2\r\n4\r\n8\r\n16";
const char* const kDefaultBrushSizes =
    "1.0\r\n2.0\r\n3.0\r\n4.0\r\n5.0\r\n6.0\r\n8.0\r\n10.0\r\n12.0\r\n15.0\r\n20.0\r\n25.0\r\n30.0\r\n35.0\r\n"
    "40.0\r\n45.0\r\n50.0\r\n60.0\r\n70.0\r\n80.0\r\n90.0\r\n100.0\r\n120.0\r\n150.0\r\n200.0\r\n250.0\r\n"
    "300.0\r\n350.0";

namespace {

// The entry's value; nothing for an empty entry or one that is not a number.
std::optional<double> entry_value(const TStringList& list, int index)
{
    const std::string& text = *list.items[index];
    if (text.empty())
        return std::nullopt;
    try {
        const double value = string_to_double(text);
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

// int(v x 10000), held at the ends of the int range for factors beyond it.
int zoom_key(double v)
{
    // Factors that differ only past the fourth decimal can share a key: 1.00004 gives 10000, the
    // same as 1, so the default list steps from it up to 2 and down to 0.75.
    const double key = v * 10000;
    // The ends are tested before the cast because converting a double outside the int range is
    // undefined.
    if (key >= 2147483647.0)
        return INT_MAX;
    if (key <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(key);
}

template <class Accept>
std::optional<double> first_from_start(const TStringList& list, Accept accept)
{
    for (int i = 0; i < list.items.size(); ++i)
        if (std::optional<double> v = entry_value(list, i); v && accept(*v))
            return v;
    return std::nullopt;
}

template <class Accept>
std::optional<double> first_from_end(const TStringList& list, Accept accept)
{
    for (int i = list.items.size() - 1; i >= 0; --i)
        if (std::optional<double> v = entry_value(list, i); v && accept(*v))
            return v;
    return std::nullopt;
}

bool any(double) { return true; }

}  // namespace

double next_zoom_step(const TStringList& list, double x)
{
    return first_from_start(list, [&](double v) { return zoom_key(v) > zoom_key(x); }).value_or(x);
}

double prev_zoom_step(const TStringList& list, double x)
{
    return first_from_end(list, [&](double v) { return zoom_key(v) < zoom_key(x); }).value_or(x);
}

double max_zoom_step(const TStringList& list)
{
    return first_from_end(list, any).value_or(8.0);
}

double min_zoom_step(const TStringList& list)
{
    return first_from_start(list, any).value_or(0.0625);
}

double next_brush_size(const TStringList& list, double x)
{
    // The margin keeps a size a hair below an entry from stepping onto that entry: from 11.9995
    // the limit is 12.0005, so the default list gives 15.0, not 12.0.
    return first_from_start(list, [&](double v) { return v > x + 0.001; }).value_or(x);
}

double prev_brush_size(const TStringList& list, double x)
{
    // From 12.0 the scan comes down from 350.0, passes 12.0 and stops at 10.0, the first entry
    // below 11.999.
    return first_from_end(list, [&](double v) { return v < x - 0.001; }).value_or(x);
}

void move_to_end(TStringList& list, const std::string& text)
{
    const int index = list.index_of(text);
    if (index >= 0)
        list.delete_at(index);
    list.add(text);
}

void move_folder_to_end(TStringList& list, const std::string& folder)
{
    // Going backwards, a deletion shifts only entries that have already been tested.
    for (int i = list.items.size() - 1; i >= 0; --i)
        if (kvplatform::same_path(*list.items[i], folder))
            list.delete_at(i);
    list.add(folder);
}

void drop_repeated_folders(TStringList& list)
{
    for (int newer = list.items.size() - 1; newer > 0; --newer)
        for (int older = newer - 1; older >= 0; --older)
            if (kvplatform::same_path(*list.items[older], *list.items[newer])) {
                list.delete_at(older);
                // Deleting an older entry moves the newer one down a place, so its index follows.
                // With A, B, A the first A goes, newer drops from 2 to 1 and still names the last
                // A, leaving B, A.
                --newer;
            }
}

void trim_to_newest(TStringList& list, int keep)
{
    // The oldest entries are at the front. keep must not be negative, since the size cannot fall
    // below zero.
    while (list.items.size() > keep)
        list.delete_at(0);
}

void drop_empty_entries(TStringList& list)
{
    for (int i = list.items.size() - 1; i >= 0; --i)
        if (list.items[i]->empty())
            list.delete_at(i);
}

}  // namespace paint
