#pragma once
// Conversion of 8-bit text to wide characters. Code page 932 (and CP_ACP, which is 932 here)
// decodes Shift-JIS; bytes that are not valid in it become the replacement character U+30FB,
// one per byte, as Windows does without MB_ERR_INVALID_CHARS. CP_UTF8 decodes UTF-8.
#include "platform/win32_com.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// Returns the characters needed when out_size is 0, else the characters written (0 when out is
// too small or the code page is unknown).
int MultiByteToWideChar(UINT code_page, DWORD flags, const char* text, int length, WCHAR* out, int out_size);
