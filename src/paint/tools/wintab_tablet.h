#pragma once
// The Wintab pen: a context on the canvas window, based on the driver's default system context,
// whose output is in eighths of a virtual-screen pixel with y downward, and a poll that reads
// the context's packet queue. The Wintab functions are looked up in "Wintab32.dll" by export
// ordinal the first time each is called; without the library or a function the call does
// nothing and answers 0, so the tablet finds no packets and the mouse path is the only input.
//
// A pen sample. Qt's tablet event reaches the toolkit window's widget, which queues it as a 40-byte
// Wintab packet (eighths of a pixel, pressure in the device's units, time, azimuth and altitude
// from the tilt, the eraser end's own cursor and status bit 0x10) on the Wintab contexts opened on
// that window, and leaves the event unaccepted; the mouse event Qt makes of it then arrives as the
// window's mouse message (a touch whose button the pointer's press already put down is taken). The
// first tablet event (or Qt's proximity event) sends WT_PROXIMITY, which the canvas window turns
// into the view's pen_in_range. The view's tablet (c_wintab_tablet, made on first use on the canvas
// window; c_tabletpc_tablet with "tabletpc_api") binds Wintab by export ordinal through
// LoadLibraryA/GetProcAddress, and its poll on each mouse message reads the queue: pressure raw x
// 4096 / max - 1, the first packet of a stroke held to 0.1, positions from the packet (tablet
// coordinates) or the newest packet at the cursor, cursors by physical id, a second device's
// packets aside. Hovering reads the status bit as the pen button, which makes the eraser the
// temporary tool.
#include "paint/tools/tablet.h"
#include "platform/win32_wintab.h"

namespace paint {

// The Wintab functions, each answering 0 while the library or the function is missing.
namespace wintab {
UINT info(UINT category, UINT index, LPVOID output);
HCTX open(HWND window, LOGCONTEXTA* context, BOOL enable);
BOOL close(HCTX context);
int packets_get(HCTX context, int max_packets, LPVOID packets);
BOOL overlap(HCTX context, BOOL to_top);
BOOL queue_size_set(HCTX context, int size);
}  // namespace wintab

class c_wintab_tablet : public c_tablet {
public:
    static constexpr int kQueueSize = 32;

    explicit c_wintab_tablet(HWND owner);
    ~c_wintab_tablet() override;

    // Reads the maximum of the device's normal-pressure axis.
    void init_device() override;
    // Starts a stroke. The packets a press's poll read from the pen's latest touch on stay, the
    // stroke's first: a press handled after its pen's samples still draws them.
    void begin_stroke() override;
    void end_stroke() override;
    // Reads the queue, all that may be read now: with "use tablet coord" (30005) every queued
    // packet in tablet coordinates, else the newest only at the screen cursor as it was when
    // that packet happened. x and y are not used.
    void poll(int x, int y) override;

    HCTX context = nullptr;

private:
    struct raw_packet;
    void take(const raw_packet& raw, double pressure, double px, double py);
    void note_cursor(uint32_t id, double pressure);
    void poll_cursor_mode(const unsigned char* data, int n);
    void poll_tablet_mode(const unsigned char* data, int n);

    int packet_size_ = 40;  // plus the touch strip's and ring's data when they were asked for
    int touch_index_ = -1;  // in `packets`, of the pen's latest touch read since the last stroke ended
};

}  // namespace paint
