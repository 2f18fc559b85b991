/*
 * Moves bytes between memory and a Win32 file handle, at the one file position that reads, writes
 * and seeks share. The constructor turns the mode into access and sharing flags and either holds
 * an open handle or throws. Both transfers run through one loop that adds up the bytes moved in
 * each piece.
 */
#include "paint/base/t_stream.h"

#include "platform/win32_files.h"

#include <algorithm>

int64_t t_stream::size() {
    int64_t here = tell();
    // The size is found by moving to the end and back, so the stream must not be used by another
    // thread meanwhile.
    int64_t end = seek(0, 2);
    seek(here, 0);
    return end;
}

namespace {

DWORD access_of(uint16_t mode) {
    switch (mode & 3) {
    case 0: return GENERIC_READ;
    case 1: return GENERIC_WRITE;
    default: return GENERIC_READ | GENERIC_WRITE;
    }
}

DWORD sharing_of(uint16_t mode) {
    // Mode 0x22 has 2 in its low bits, for reading and writing, and 2 here, so other opens may
    // only read.
    switch ((mode >> 4) & 0xF) {
    case 0:
    case 1: return 0;
    case 2: return FILE_SHARE_READ;
    case 3: return FILE_SHARE_WRITE;
    default: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
}

// ReadFile and WriteFile take 32-bit counts: larger transfers go in pieces.
constexpr int64_t max_piece = 1 << 30;

template <class Call>
int64_t in_pieces(int64_t count, Call call) {
    int64_t total = 0;
    while (total < count) {
        // A count of 2.5 GiB goes as pieces of 1, 1 and 0.5 GiB; a count of zero makes no call.
        DWORD piece = static_cast<DWORD>(std::min(count - total, max_piece)), done = 0;
        if (!call(total, piece, &done)) break;
        total += done;
        if (done < piece) break;
    }
    return total;
}

}  // namespace

t_file_stream::t_file_stream(const std::string& path, uint16_t mode) {
    // Both creation modes are tested first, because their bits would otherwise decode as an
    // ordinary access and sharing.
    if (mode == create_mode || mode == create_new_mode)
        handle_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              mode == create_mode ? CREATE_ALWAYS : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    else
        handle_ = CreateFileA(path.c_str(), access_of(mode), sharing_of(mode), nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) throw "open error";
}

t_file_stream::~t_file_stream() { close(); }

bool t_file_stream::close() {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    const bool ok = CloseHandle(handle_) != 0;
    // Resetting the handle keeps the destructor from closing it again after an explicit close.
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
}

int64_t t_file_stream::read(void* buffer, int64_t count) {
    return in_pieces(count, [&](int64_t offset, DWORD piece, DWORD* done) {
        return ReadFile(handle_, static_cast<char*>(buffer) + offset, piece, done, nullptr);
    });
}

int64_t t_file_stream::write(const void* buffer, int64_t count) {
    return in_pieces(count, [&](int64_t offset, DWORD piece, DWORD* done) {
        return WriteFile(handle_, static_cast<const char*>(buffer) + offset, piece, done, nullptr);
    });
}

int64_t t_file_stream::seek(int64_t offset, int origin) {
    // The offset travels as two halves: -1 becomes high -1 and low 0xFFFFFFFF. On success the call
    // replaces high with the upper half of the new position.
    LONG high = static_cast<LONG>(offset >> 32);
    DWORD low = SetFilePointer(handle_, static_cast<LONG>(offset & 0xFFFFFFFF), &high, static_cast<DWORD>(origin & 0xFFFF));
    auto position = [](LONG h, DWORD l) {
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(h)) << 32) | l);
    };
    if (low != INVALID_SET_FILE_POINTER) return position(high, low);
    // That low half is also part of valid positions. A seek only fails for a target before the
    // start, which needs a negative offset, so its unchanged high half can never match the
    // real position: compare with it.
    LONG now_high = 0;
    DWORD now_low = SetFilePointer(handle_, 0, &now_high, FILE_CURRENT);
    return position(now_high, now_low) == position(high, low) ? position(high, low) : -1;
}
