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
// by two routes, in any order and with any lag (seconds on a loaded machine), and either may lack
// its partner: a contact whose press went elsewhere (to a menu it closed, another window, or
// dropped by a disabled one), a press that was the mouse's. One rule pairs them, by what both
// routes show whatever their lag, the place and the path:
//   A press goes down for the oldest contact waiting for a press that was touched where the
//   pointer went down (16 pixels either way), whose samples lie along the pointer's path from the
//   press to the release once the release came, and along which the pointer's path lies once the
//   lift came; while its button is held (or its release waits for the pen) it goes down for the
//   first such contact touched later. A press elsewhere (on another window, or on a menu) goes
//   down the same way for a contact that then is read by none.
// Why: the pointer follows the pen, so a press made from the pen's touch lies at the touch and its
// moves follow the samples, however late either route brings them, and each route keeps its own
// order. Times are no guide between the routes: a route that waited is timed late by its wait.
// They are used only where that lateness cannot mislead: the pen's times are never early, and the
// pointer has one left button, which the pen holds from its touch to its lift; so a contact lifted
// more than 100 ms before a press, or touched before the release of the press before it, is not
// that press's, nor, when the tablet's route stamps on the message clock (its times then exact),
// one touched more than 100 ms after the press's release.
// What the rule leaves: a contact whose place and path match two presses, a pen's and the mouse's,
// or one of a press that went where no window saw it, may go to the wrong one when the pen's route
// is timed late by more than the time between them: a click where the mouse alone went down may
// take a tap of the pen there, the tap's own press the next contact's start, or a press a tap
// whose press went to a menu. Each contact is still read by one press at most, and none is lost
// for it.
// What follows from it:
// - The queue numbers each contact as its touch is queued and keeps it whole, apart from the
//   samples of the pen off the tablet and from the next contact.
// - A press whose contact is not queued yet stays open while its button is held, whether the pen
//   was near or not: once its contact comes, the stroke is the pen's. A press released before a
//   contact came keeps what it drew, unless the pointer dragged it while the pen was near or had
//   left a moment before: its release waits for the pen (the window gets it once its contact's
//   lift is queued, once the pen left after touching elsewhere, or after five seconds). A contact
//   whose path leaves the press's waits for a press of its own; a dragged press looks on past it,
//   a click does not. The first contact touched after a press elsewhere that no contact showed is
//   that press's if it lies there, unless a press here still open came before it.
// - The reads while a press's button is held hand out its contact's samples that happened by the
//   message; the reads once it is up, first of all its release's, hand out the rest of it
//   through the lift however timed, and nothing else with it. A read never hands out a sample
//   before an earlier one of its kind, whatever the tablet's clock did.
// - A read with no contact to give (a hover, or a press of the mouse) hands out only samples of
//   the pen off the tablet: a contact whose press has not come yet stays queued for that press.
// - A contact touched on a disabled window, one a later message of the pointer on any window
//   shows its press will not come for (lifted more than 100 ms before it), and one the pen left
//   without a lift (a form took it), once such a message comes, are read by none.
// - A release that comes before its contact's lift is queued (the pen's route behind) reaches
//   the window once the lift is queued, at its own message time, and the mouse messages after it
//   wait behind it, so that its reads take the contact's tail and the next press comes after.
// - A press whose release never comes to the window (a form took it) is let go by the first
//   pointer message with the button up after its contact's lift; when the next press comes
//   first, the reads after it hand out the rest of that contact, through its lift, first.
// - A context opened on a window takes what the window got before, as though it had been open
//   all along: the pen's samples there (the newest 1024), then the press whose button is still
//   held there. The program opens its context at the first pointer message it handles on the
//   canvas, which the pointer's route may bring after the pen came near, touched and drew the
//   stroke's first samples, or the whole stroke.
//
// Proximity entering and leaving sends WT_PROXIMITY to every context's window, once a change;
// leaving is told once no contact queued waits for a press or for its press's release: a busy
// program meets the pen's leaving before the presses of the contacts drawn before it. A context
// opened while the pen is near, or with a contact it took waiting for its press, is told at once.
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
