#pragma once
// The raw byte streams under every binary file: bytes to and from a file handle, no buffering.
// Positions and sizes are 64-bit; failures of the system calls are not thrown here: a read or
// write returns how many bytes moved and a failed seek returns -1.
#include "platform/win32_types.h"

#include <cstdint>
#include <string>

class t_stream {
public:
    virtual ~t_stream() = default;
    virtual int64_t read(void* buffer, int64_t count) = 0;
    virtual int64_t write(const void* buffer, int64_t count) = 0;
    // origin 0 from the start, 1 from the current position, 2 from the end; the new position.
    virtual int64_t seek(int64_t offset, int origin) = 0;
    virtual int64_t tell() { return seek(0, 1); }
    virtual int64_t seek_to(int64_t position) { return seek(position, 0); }
    // The end position; the current position is kept.
    virtual int64_t size();
    // Releases what the stream holds open; false when that failed (data may be lost).
    virtual bool close() { return true; }
};

class t_handle_stream : public t_stream {};

class t_file_stream : public t_handle_stream {
public:
    // The mode 0xFFFF creates the file, replacing an existing one. Any other mode opens an
    // existing file: bits 0-1 the access (0 read, 1 write, 2 and 3 both), bits 4-7 the sharing
    // (0 and 1 none, 2 read, 3 write, 4 and above both). Throws "open error" when the system refuses.
    static constexpr uint16_t create_mode = 0xFFFF;
    // Creates a new file and throws "open error" when a file of that name exists already.
    static constexpr uint16_t create_new_mode = 0xFFFE;
    t_file_stream(const std::string& path, uint16_t mode);
    ~t_file_stream() override;
    t_file_stream(const t_file_stream&) = delete;
    t_file_stream& operator=(const t_file_stream&) = delete;

    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    int64_t seek(int64_t offset, int origin) override;
    bool close() override;

private:
    HANDLE handle_;
};
