#pragma once
// The Wintab interface ("Wintab32.dll") on Qt's tablet events. The stand-in is a built-in
// module: LoadLibraryA ("Wintab32.dll") answers it and GetProcAddress gives its functions by
// export ordinal (WTInfoA 20, WTOpenA 21, WTClose 22, WTPacketsGet 23, WTOverlap 41,
// WTQueueSizeSet 85). It reports one device with a fixed normal-pressure axis and two cursors,
// the pen tip (index 1) and the eraser end (index 2), each with its own physical id; no
// extensions. A toolkit window's widget hands each tablet event (press, move, release) to the
// contexts opened on that window, which queue it as a packet in the layout the context asked
// for, timed when it happened on the clock of the messages (GetMessageTime), with the screen
// cursor where the pen put it; a packet that happened after the message being handled is handed
// out in a later one, and only packets a read left count toward the queue's size.
//
// The pen's contacts and the pointer's presses. The pen's samples and the pointer's messages come
// by two routes, in any order and lag, and either may lack its partner: a contact whose press
// went elsewhere (to a menu it closed, or dropped by a disabled window), a press that was the
// mouse's. One rule pairs them, by what both show:
//   A press goes down for the oldest contact waiting for a press that was touched where the
//   pointer went down (16 pixels either way) and whose touch the press follows on the message
//   clock by at most half a second (or precedes by at most a second and a half), and its lift
//   by at most 100 ms. A contact that no press can show any more goes to none.
// Why: the press is made from the touch, at the pen, and the button goes up after the lift, so
// its contact lies around it in place and time. Both routes are timed on the message clock, the
// tablet's late by at most its shortest delay so far (the first events of a session that waited
// a second), the pointer's press never far after the touch or the lift. Order alone breaks as
// soon as one contact has no press: every later press would take the contact before its own.
// Place alone fails for strokes begun at the same point, time alone for a mouse click just
// before a touch. What the rule leaves: a mouse click, the pen near, at the touch's place in the
// second and a half before it takes the contact (which then goes to none); a press whose touch
// the tablet's route timed later than that finds it once the route's later events time it anew.
// What follows from it:
// - The queue numbers each contact as its touch is queued and keeps it whole, apart from the
//   samples of the pen off the tablet and from the next contact.
// - A press no contact shows yet stays open: its contact may not be queued yet, or its touch was
//   timed late (a route that waited is timed anew by its later events, and the contacts queued
//   move back with it). Once the pen has left, or made while it is away, it is the mouse's. A
//   press released before its contact came keeps what it drew; the late contact goes to none.
// - The reads while that press's button is held hand out its contact's samples that happened by
//   the message; the reads once it is up, first of all its release's, hand out the rest of it
//   through the lift however timed, and nothing else with it. A read never hands out a sample
//   before an earlier one of its kind, whatever the tablet's clock did.
// - A read with no contact to give (a hover, or a press of the mouse) hands out only samples of
//   the pen off the tablet: a contact whose press has not come yet stays queued for that press.
// - A contact before the one a press went down for, one a later message of the pointer shows its
//   press will not come for (lifted more than 100 ms before it), one touched on a disabled window,
//   and one whose lift shows its press was not its own, are read by none.
// - A release that comes before its contact's lift is queued (the pen's route behind) reaches
//   the window once the lift is queued, at its own message time, so that its reads take the
//   contact's tail (the window waits a second at most, for a pen whose route stopped).
// - A press whose release never comes to the window (a form took it) is let go by the first
//   pointer message with the button up after its contact's lift.
//
// Proximity entering and leaving sends WT_PROXIMITY to every context's window; leaving is told
// once no contact queued waits for a press or for its press's release: a busy program meets the
// pen's leaving before the presses of the contacts drawn before it.
#include <cstdint>
#include <optional>

#include "platform/win32_window.h"

typedef struct HCTX__* HCTX;
typedef DWORD WTPKT;
typedef LONG FIX32;

constexpr UINT WTI_DEFSYSCTX = 4;
constexpr UINT WTI_DEVICES = 100;
constexpr UINT WTI_CURSORS = 200;
constexpr UINT WTI_EXTENSIONS = 300;
constexpr UINT DVC_NPRESSURE = 15;
constexpr UINT CSR_PHYSID = 15;
constexpr UINT EXT_TAG = 2;
constexpr UINT EXT_MASK = 3;

constexpr WTPKT PK_CONTEXT = 0x0001;
constexpr WTPKT PK_STATUS = 0x0002;
constexpr WTPKT PK_TIME = 0x0004;
constexpr WTPKT PK_CHANGED = 0x0008;
constexpr WTPKT PK_SERIAL_NUMBER = 0x0010;
constexpr WTPKT PK_CURSOR = 0x0020;
constexpr WTPKT PK_BUTTONS = 0x0040;
constexpr WTPKT PK_X = 0x0080;
constexpr WTPKT PK_Y = 0x0100;
constexpr WTPKT PK_Z = 0x0200;
constexpr WTPKT PK_NORMAL_PRESSURE = 0x0400;
constexpr WTPKT PK_TANGENT_PRESSURE = 0x0800;
constexpr WTPKT PK_ORIENTATION = 0x1000;
constexpr WTPKT PK_ROTATION = 0x2000;

constexpr UINT TPS_INVERT = 0x0010;  // the eraser end of the pen
constexpr UINT TBN_UP = 1;
constexpr UINT TBN_DOWN = 2;
constexpr UINT CXO_SYSTEM = 0x0001;
constexpr UINT WT_DEFBASE = 0x7FF0;
constexpr UINT WT_PACKET = WT_DEFBASE + 0;
constexpr UINT WT_PROXIMITY = WT_DEFBASE + 5;
constexpr int LCNAMELEN = 40;

struct AXIS {
    LONG axMin;
    LONG axMax;
    UINT axUnits;
    FIX32 axResolution;
};

struct LOGCONTEXTA {
    char lcName[LCNAMELEN];
    UINT lcOptions;
    UINT lcStatus;
    UINT lcLocks;
    UINT lcMsgBase;
    UINT lcDevice;
    UINT lcPktRate;
    WTPKT lcPktData;
    WTPKT lcPktMode;
    WTPKT lcMoveMask;
    DWORD lcBtnDnMask;
    DWORD lcBtnUpMask;
    LONG lcInOrgX, lcInOrgY, lcInOrgZ;
    LONG lcInExtX, lcInExtY, lcInExtZ;
    LONG lcOutOrgX, lcOutOrgY, lcOutOrgZ;
    LONG lcOutExtX, lcOutExtY, lcOutExtZ;
    FIX32 lcSensX, lcSensY, lcSensZ;
    BOOL lcSysMode;
    int lcSysOrgX, lcSysOrgY, lcSysExtX, lcSysExtY;
    FIX32 lcSysSensX, lcSysSensY;
};

using WTInfoA_fn = UINT (*)(UINT category, UINT index, LPVOID output);
using WTOpenA_fn = HCTX (*)(HWND window, LOGCONTEXTA* context, BOOL enable);
using WTClose_fn = BOOL (*)(HCTX context);
using WTPacketsGet_fn = int (*)(HCTX context, int max_packets, LPVOID packets);
using WTOverlap_fn = BOOL (*)(HCTX context, BOOL to_top);
using WTQueueSizeSet_fn = BOOL (*)(HCTX context, int size);

namespace kvplatform {

// The stand-in's device: the normal-pressure maximum and the cursors' physical ids.
struct wintab_device {
    LONG max_pressure = 1023;
    DWORD tip_id = 0x00000802;
    DWORD eraser_id = 0x0000080A;
};
wintab_device& wintab_device_settings();

// One sample as the stand-in queues it, before it is laid out by the context's packet data.
struct wintab_sample {
    UINT status = 0;
    DWORD time = 0;
    UINT cursor = 1;
    DWORD buttons = 0;
    LONG x = 0, y = 0;
    UINT pressure = 0;
    int azimuth = 0, altitude = 0, twist = 0;
};
// Queues a sample on an open context as a tablet event would, the screen cursor at `pointer` or
// where it is now (tests).
bool wintab_queue_sample(HCTX context, const wintab_sample& sample, std::optional<POINT> pointer = std::nullopt);
// Where the screen cursor was when the newest packet of the context's reads happened: a read
// that comes late still knows where the pointer was then. False before the first read.
bool wintab_read_cursor(HCTX context, POINT* at);

}  // namespace kvplatform
