#pragma once
// All of the platform stand-in that needs no window.
#include "platform/win32_files.h"
#include "platform/win32_memory.h"
#include "platform/win32_msgbox.h"
#include "platform/win32_threads.h"
#include "platform/win32_time.h"
#include "platform/win32_trace.h"
#include "platform/win32_types.h"
