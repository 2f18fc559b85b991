#pragma once
// All of the platform stand-in that needs no window.
//
// The library is shared (kvplatform) so that the program and the plug-in see one copy of its
// process-wide state: installed handlers, the replaceable clock and message time stamp, the trace
// buffer, the handle table. Paths and names cross into it as code page 932 with "\" and leave it as
// UTF-8 with "/" at the operating-system boundary. For the plug-in's drawing it also offers
// reference-counted Direct2D, DirectWrite and WIC objects (win32_d2d.h, win32_dwrite.h,
// win32_wic.h, with MultiByteToWideChar in win32_text.h) over QPainter, QImage, Qt's fonts and
// image readers.
#include "platform/win32_files.h"
#include "platform/win32_memory.h"
#include "platform/win32_msgbox.h"
#include "platform/win32_threads.h"
#include "platform/win32_time.h"
#include "platform/win32_trace.h"
#include "platform/win32_types.h"
