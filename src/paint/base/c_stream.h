#pragma once
// Buffered, typed byte streams over a t_stream: little-endian values for the program's own
// formats, big-endian values and PackBits for the document format. The symmetric operations
// (int32, byte, boolean, string) let one routine serve both directions: a write stream writes
// the value and returns it, a read stream ignores it and returns the value read.
//
// Failures are thrown as C strings: "error" for a read that the data cannot satisfy (past the
// end, a string length below 0 or beyond the rest of the data) and for using a stream in the
// wrong direction, "nop" for the typed operations of the plain, unbuffered stream.
#include "paint/base/t_stream.h"

#include <cstdint>
#include <memory>
#include <string>

class c_stream {
public:
    // Takes ownership of the underlying stream.
    explicit c_stream(t_stream* underlying);
    virtual ~c_stream();
    c_stream(const c_stream&) = delete;
    c_stream& operator=(const c_stream&) = delete;

    virtual int64_t read(void* buffer, int64_t count);
    virtual int64_t write(const void* buffer, int64_t count);
    virtual void skip(int64_t count);
    virtual int64_t tell();
    virtual int32_t int32(int32_t value);
    virtual uint8_t byte(uint8_t value);
    virtual bool boolean(bool value);
    virtual std::string string(const std::string& value);

protected:
    c_stream(t_stream* underlying, int32_t capacity);

    std::unique_ptr<t_stream> underlying_;
    int32_t capacity_ = 0;
    std::unique_ptr<unsigned char[]> buffer_;
    int32_t position_ = 0;  // read: next unread byte; write: bytes waiting
    int32_t fill_ = 0;      // read: valid bytes in the buffer
};

class c_read_stream : public c_stream {
public:
    // Larger than the 1 KB such a stream classically used: refills then cost one system read per
    // 64 KB, which keeps small reads as fast as stdio's. Nothing else depends on the size.
    static constexpr int32_t default_capacity = 65536;
    explicit c_read_stream(t_stream* underlying, int32_t capacity = default_capacity);

    // Reads exactly count bytes or throws "error".
    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    void skip(int64_t count) override;
    int64_t tell() override;
    int32_t int32(int32_t value) override;
    uint8_t byte(uint8_t value) override;
    bool boolean(bool value) override;
    std::string string(const std::string& value) override;
    // The end position of the underlying stream.
    int64_t size();

    bool read_bool();
    uint8_t read_u8();
    uint16_t read_u16();
    int32_t read_int32();
    float read_float();
    double read_double();
    std::string read_string();

private:
    template <int N>
    uint64_t read_le();
};

class c_write_stream : public c_stream {
public:
    static constexpr int32_t default_capacity = 65536;
    explicit c_write_stream(t_stream* underlying, int32_t capacity = default_capacity);
    // Writes out what is waiting. A failure here can no longer be reported: saving code calls
    // flush and checks failed () before it relies on the file.
    ~c_write_stream() override;

    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    void skip(int64_t count) override;
    int64_t tell() override;
    int32_t int32(int32_t value) override;
    uint8_t byte(uint8_t value) override;
    bool boolean(bool value) override;
    std::string string(const std::string& value) override;
    virtual void seek_to(int64_t position);

    void flush();
    // Writes out what is waiting and closes the underlying stream; false when any write, the
    // flush or the close failed. Nothing can be written afterwards.
    bool close();
    // True once any write or seek of the underlying stream failed or came up short: the file
    // does not hold everything that was written.
    bool failed() const { return failed_; }

    void write_bool(int value);
    void write_u8(uint8_t value);
    void write_u16(uint16_t value);
    void write_int32(int32_t value);
    void write_float(float value);
    void write_double(double value);
    void write_string(const std::string& value);
    void write_be_int16(int16_t value);
    void write_be_uint16(uint16_t value);
    void write_be32(uint32_t value);
    // PackBits of a row: the number of bytes written.
    int64_t write_packbits(const unsigned char* data, int64_t length);

private:
    template <int N>
    void write_le(uint64_t value);
    void write_out(const void* data, int64_t count);

    bool failed_ = false;
};

// The size write_packbits would produce, without writing.
int64_t packbits_size(const unsigned char* data, int64_t length);
// The most bytes PackBits makes of a row of the length.
int64_t packbits_bound(int64_t length);
// Packs the row into out (at least packbits_bound bytes); the bytes written. It scans eight
// bytes at a time for runs (64 with AVX-512 where the processor has it);
// packbits_encode_reference is the plain byte-by-byte walk it must equal byte for byte.
int64_t packbits_encode(const unsigned char* data, int64_t length, unsigned char* out);
int64_t packbits_encode_reference(const unsigned char* data, int64_t length, unsigned char* out);
// Test seam: false scans eight bytes a step even where the processor has AVX-512, so that both
// scans can be checked. Returns the previous setting.
bool use_wide_packbits(bool wide);
