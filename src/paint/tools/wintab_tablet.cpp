/*
 * Turns the driver's packet queue into the pen samples that the base tablet class collects for a
 * stroke. The constructor opens a context and fixes the packet size; each poll then drains the
 * queue into a byte buffer and hands it to one of two readers, which work out pressure and
 * position and pass each accepted sample to take(). The maximum pressure must have been read by
 * init_device() first, since both readers drop everything while it is 0. The sample count and the
 * index of the latest touch carry over between polls, and the start of a stroke uses both.
 */
#include "paint/tools/wintab_tablet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "paint/settings/config_params.h"
#include "platform/win32_input.h"
#include "platform/win32_library.h"
#include "platform/win32_monitor.h"
#include "platform/win32_trace.h"

namespace paint {

namespace wintab {

namespace {

// The library, loaded on the first lookup with error boxes off, and kept.
HMODULE library()
{
    // A failed load leaves this null, so the next lookup tries again.
    static HMODULE module = nullptr;
    if (!module) {
        const UINT previous = SetErrorMode(SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS);
        module = LoadLibraryA("Wintab32.dll");
        SetErrorMode(previous);
    }
    return module;
}

// A function by ordinal, looked up once.
template <unsigned Ordinal, typename F>
F lookup()
{
    // Each pairing of ordinal and type has its own two statics. Once the library is loaded the
    // result is final, even a null for a missing export; while it is not loaded, each call tries
    // again.
    static F function = nullptr;
    static bool looked_up = false;
    if (!looked_up) {
        const HMODULE module = library();
        looked_up = module != nullptr;
        if (module)
            function = reinterpret_cast<F>(GetProcAddress(module, MAKEINTRESOURCEA(static_cast<WORD>(Ordinal))));
    }
    return function;
}

}  // namespace

UINT info(UINT category, UINT index, LPVOID output)
{
    const auto f = lookup<20, WTInfoA_fn>();
    return f ? f(category, index, output) : 0;
}

HCTX open(HWND window, LOGCONTEXTA* context, BOOL enable)
{
    const auto f = lookup<21, WTOpenA_fn>();
    return f ? f(window, context, enable) : nullptr;
}

BOOL close(HCTX context)
{
    const auto f = lookup<22, WTClose_fn>();
    return f ? f(context) : 0;
}

int packets_get(HCTX context, int max_packets, LPVOID packets)
{
    const auto f = lookup<23, WTPacketsGet_fn>();
    return f ? f(context, max_packets, packets) : 0;
}

BOOL overlap(HCTX context, BOOL to_top)
{
    const auto f = lookup<41, WTOverlap_fn>();
    return f ? f(context, to_top) : 0;
}

BOOL queue_size_set(HCTX context, int size)
{
    const auto f = lookup<85, WTQueueSizeSet_fn>();
    return f ? f(context, size) : 0;
}

}  // namespace wintab

namespace {

constexpr WTPKT kPacketData = PK_STATUS | PK_TIME | PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE |
                              PK_ORIENTATION;  // 0x15E6
// Buttons are reported as changes instead of a state mask: the high word then says what happened,
// which is what take() tests for TBN_DOWN.
constexpr WTPKT kButtonsRelative = PK_BUTTONS;
constexpr int kExtensionDataSize = 8;  // a touch strip's or ring's record after the packet
constexpr UINT kTagTouchStrip = 6;
constexpr UINT kTagTouchRing = 7;

}  // namespace

// The packet this context asks for: status, time, cursor, buttons, x, y, normal pressure,
// azimuth, altitude, twist; 40 bytes.
struct c_wintab_tablet::raw_packet {
    // The fields stand in the order in which Wintab lays out the requested items, so a packet can
    // be copied straight over them. Asking for another item in kPacketData needs a field at its
    // place here.
    uint32_t status, time, cursor, buttons;
    int32_t x, y;
    uint32_t pressure;
    int32_t azimuth, altitude, twist;
};
static_assert(sizeof(uint32_t) * 10 == 40, "the Wintab packet is 40 bytes");

c_wintab_tablet::c_wintab_tablet(HWND owner) : c_tablet(owner)
{
    LOGCONTEXTA lc{};
    wintab::info(WTI_DEFSYSCTX, 0, &lc);
    WTPKT strip_mask = 0, ring_mask = 0;
    bool strip = false, ring = false;
    // Walks the extension categories until the driver answers 0, and keeps the mask of the first
    // touch strip and the first touch ring.
    for (UINT n = 0;; ++n) {
        UINT tag = 0;
        if (!wintab::info(WTI_EXTENSIONS + n, EXT_TAG, &tag))
            break;
        WTPKT* mask = tag == kTagTouchStrip && !strip ? &strip_mask : tag == kTagTouchRing && !ring ? &ring_mask : nullptr;
        if (!mask)
            continue;
        (tag == kTagTouchStrip ? strip : ring) = true;
        wintab::info(WTI_EXTENSIONS + n, EXT_MASK, mask);
    }
    std::snprintf(lc.lcName, sizeof lc.lcName, "velkor");
    lc.lcPktData = kPacketData | strip_mask | ring_mask;
    lc.lcPktMode = kButtonsRelative;
    lc.lcMoveMask = kPacketData;
    lc.lcBtnUpMask = lc.lcBtnDnMask;
    lc.lcOutOrgX = 8 * GetSystemMetrics(SM_XVIRTUALSCREEN);
    lc.lcOutOrgY = 8 * -GetSystemMetrics(SM_YVIRTUALSCREEN);
    // Eight units to a pixel, with a negative height to turn Wintab's upward y downward. A 1920 x
    // 1080 virtual screen gives 15360 and -8640.
    lc.lcOutExtX = 8 * GetSystemMetrics(SM_CXVIRTUALSCREEN);
    lc.lcOutExtY = -(8 * GetSystemMetrics(SM_CYVIRTUALSCREEN));
    out_org_x = lc.lcOutOrgX;
    out_org_y = lc.lcOutOrgY;
    out_ext_x = lc.lcOutExtX;
    out_ext_y = lc.lcOutExtY;
    // The stride between packets in the read buffer. With both a strip and a ring it is 40 + 8 + 8
    // = 56; a wrong value would misplace every packet after the first.
    packet_size_ = static_cast<int>(sizeof(raw_packet)) + (strip_mask ? kExtensionDataSize : 0) +
                   (ring_mask ? kExtensionDataSize : 0);
    context = wintab::open(owner, &lc, 1);
    if (context)
        wintab::queue_size_set(context, kQueueSize);
}

c_wintab_tablet::~c_wintab_tablet()
{
    if (context)
        wintab::close(context);
}

void c_wintab_tablet::init_device()
{
    AXIS axis{};
    // When the driver gives no answer, max_pressure keeps its earlier value.
    if (wintab::info(WTI_DEVICES, DVC_NPRESSURE, &axis))
        max_pressure = axis.axMax;
}

void c_wintab_tablet::take(const raw_packet& raw, double p, double px, double py)
{
    c_packet* packet = new_packet();
    packet->x = packet->orig_x = px;
    packet->y = packet->orig_y = py;
    packet->pressure = packet->orig_pressure = p;
    packet->status = static_cast<int32_t>(raw.status);
    packet->time = raw.time;
    packet->azimuth = raw.azimuth;
    packet->altitude = raw.altitude;
    pressure = p;
    status = packet->status;
    azimuth = raw.azimuth;
    altitude = raw.altitude;
    // The packet holds an index into the driver's cursor categories; the physical id looked up
    // here is what tells one pen from another. It stays 0 if the driver has no answer.
    uint32_t id = 0;
    wintab::info(WTI_CURSORS + raw.cursor, CSR_PHYSID, &id);
    packet->cursor_id = id;
    note_cursor(id, p);
    file_packet(packet);
    // Remembers a touch only when file_packet() put this sample at the end of the stroke's list,
    // as the index would otherwise point at another sample.
    if (HIWORD(raw.buttons) == TBN_DOWN && packets.back() == packet)
        touch_index_ = packets.size() - 1;
}

void c_wintab_tablet::note_cursor(uint32_t id, double p)
{
    tablet_cursors& state = tablet_state();
    if (state.first_cursor_id == -1)
        state.first_cursor_id = id;
    if (params::tablet_option_30005) {
        if (state.stroke_pressure == 0 && p > 0)
            state.stroke_cursor_id = id;
        if (state.stroke_cursor_id == static_cast<int64_t>(id))
            state.stroke_pressure = p;
    } else if (state.stroke_cursor_id == -1) {
        state.stroke_cursor_id = id;
    }
}

// Carries the samples from the latest touch on across the base class's start of a stroke. With the
// touch at index 3 of 6 samples, 3 to 5 are set aside, the list is cut to 3, and they are added
// again after the base call.
void c_wintab_tablet::begin_stroke()
{
    c_packets contact;
    // A press in time reads the touch at most: its stroke starts at the samples that follow.
    if (touch_index_ >= 0 && touch_index_ < packets.size() - 1) {
        for (int i = touch_index_; i < packets.size(); ++i)
            contact.push_back(packets[i]);
        packets.resize(touch_index_);
    }
    c_tablet::begin_stroke();
    touch_index_ = contact.empty() ? -1 : 0;
    for (int i = 0; i < contact.size(); ++i) {
        c_packet* packet = contact[i];
        // Holds the first sample to 0.1 at most: 0.7 becomes 0.1, while 0.05 stays.
        if (i == 0)  // every pen stroke starts from nothing
            packet->pressure = packet->orig_pressure = std::min(packet->orig_pressure, 0.1);
        note_cursor(packet->cursor_id, packet->orig_pressure);
        packets.push_back(packet);
        // Counting the carried samples keeps the next poll from treating its first packet as the
        // start of the stroke.
        ++count;
    }
    contact.resize(0);  // the packets are the stroke's now
}

void c_wintab_tablet::end_stroke()
{
    c_tablet::end_stroke();
    touch_index_ = -1;
}

void c_wintab_tablet::poll_cursor_mode(const unsigned char* data, int n)
{
    raw_packet newest;
    // Only the last packet is used, at offset (n - 1) * packet_size_. Copying it avoids any
    // alignment demand on the byte buffer and leaves out extension data.
    std::memcpy(&newest, data + static_cast<size_t>(n - 1) * packet_size_, sizeof newest);
    const double raw_pressure = newest.pressure;
    if (std::isnan(raw_pressure) || std::isnan(max_pressure)) {
        OutputDebugStringA("nan\n");
        return;
    }
    if (max_pressure == 0)
        return;
    const double p = pressure_of(raw_pressure, max_pressure, n == 1 && count == 0);
    // The cursor where it was when that packet happened: a read that comes late, before the
    // pointer's move has arrived, would otherwise put the pen at the cursor's old place.
    POINT cursor{0, 0};
    if (!kvplatform::wintab_read_cursor(context, &cursor))
        GetCursorPos(&cursor);
    take(newest, p, cursor.x, cursor.y);
    ++count;
}

void c_wintab_tablet::poll_tablet_mode(const unsigned char* data, int n)
{
    // The stored height is negative, hence the minus sign. Testing both extents also keeps the
    // divisions below from dividing by 0.
    const bool rectangle = params::tablet_option_30010 && out_ext_x > 0 && -out_ext_y > 0;
    for (int i = 0; i < n; ++i) {
        raw_packet raw;
        std::memcpy(&raw, data + static_cast<size_t>(i) * packet_size_, sizeof raw);
        const double raw_pressure = raw.pressure;
        if (std::isnan(raw_pressure)) {
            OutputDebugStringA("nan\n");
            return;
        }
        if (max_pressure == 0)
            return;
        const double p = pressure_of(raw_pressure, max_pressure, count == 0);
        // Eighths become pixels, less half a pixel: a raw x of 804 gives 100.5 - 0.5 = 100.
        double px = raw.x * 0.125 - 0.5;
        double py = raw.y * 0.125 - 0.5;
        if (rectangle) {
            const double left = params::tablet_value_30011, top = params::tablet_value_30012;
            const double right = params::tablet_value_30013, bottom = params::tablet_value_30014;
            // Maps the output range onto the configured rectangle, whose right and bottom edges
            // are inclusive, hence the + 1. With origin 0, extent 15360, left 0 and right 1919, a
            // raw x of 7680 gives 960.
            px = (static_cast<double>(raw.x) - out_org_x) / out_ext_x * (right - left + 1) + left;
            py = (static_cast<double>(raw.y) - out_org_y) / (-static_cast<double>(out_ext_y)) * (bottom - top + 1) + top;
        }
        // Must come after pressure_of(), which is told through count == 0 that a packet is the
        // stroke's first.
        ++count;
        take(raw, p, px, py);
    }
}

void c_wintab_tablet::poll(int, int)
{
    if (!context)
        return;
    wintab::overlap(context, 1);
    // A queue at most the size of a read at a time, until it has no more: a backlog handled in a
    // bunch is taken whole, none of it left to be drawn into the next stroke.
    std::vector<unsigned char> data;
    int n = 0;
    // A full read means that more may be waiting, so reading goes on until one comes back short:
    // 32, 32 and 5 packets give n = 69. The buffer grows before each read, and a negative answer
    // counts as 0.
    for (int got = kQueueSize; got == kQueueSize; n += got) {
        data.resize(static_cast<size_t>(n + kQueueSize) * packet_size_);
        got = std::max(wintab::packets_get(context, kQueueSize, data.data() + static_cast<size_t>(n) * packet_size_), 0);
    }
    if (n <= 0)
        return;
    if (params::tablet_option_30005)
        poll_tablet_mode(data.data(), n);
    else
        poll_cursor_mode(data.data(), n);
}

}  // namespace paint
