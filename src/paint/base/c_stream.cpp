/*
 * Moves bytes between typed calls and a t_stream through one buffer, and packs rows as PackBits.
 * When reading, the underlying stream stands at the end of the filled part of the buffer; when
 * writing, it stands where the waiting bytes will go. That is why the two tell methods correct its
 * position differently, and why a seek must first drop or flush the buffer. Typed values go
 * through read and write, which alone handle refilling and overflow. Packing has a byte-by-byte
 * walk and a faster word scan, and both must cut a row into the same packets.
 */
#include "paint/base/c_stream.h"

#include "paint/base/cpu_features.h"
#include "paint/base/packbits_avx512.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Walks a row in PackBits packets: literal (bytes, count) and run (byte, count) calls, at most
// 127 bytes each; a pair of equal bytes stays in a literal. Returns the encoded size.
template <class Literal, class Run>
int64_t packbits_walk(const unsigned char* data, int64_t length, Literal literal, Run run) {
    // pending counts the bytes just before i that no packet holds yet; they go out as one literal
    // once a run starts, 127 have gathered or the row ends.
    int64_t total = 0, pending = 0, i = 0;
    while (i < length) {
        int64_t n = 1;
        while (n < 127 && i + n < length && data[i + n] == data[i]) ++n;
        if ((n >= 3 && pending > 0) || pending >= 127) {
            literal(data + i - pending, pending);
            total += pending + 1;
            pending = 0;
        }
        // A run costs 2 bytes, so three equal bytes are the shortest that gain: a a a b gives a
        // run (2) and a literal (2), 4 in all.
        if (n >= 3) {
            run(data[i], n);
            total += 2;
            i += n;
        } else {
            ++pending;
            ++i;
        }
    }
    if (pending > 0) {
        literal(data + i - pending, pending);
        total += pending + 1;
    }
    return total;
}

}  // namespace

// Empty callbacks leave just the count, so no output buffer is needed.
int64_t packbits_size(const unsigned char* data, int64_t length) {
    return packbits_walk(data, length, [](const unsigned char*, int64_t) {}, [](unsigned char, int64_t) {});
}

// ---- c_stream: unbuffered

c_stream::c_stream(t_stream* underlying) : underlying_(underlying) {}

// The buffer takes its size from the corrected capacity_, which works because capacity_ is
// declared before buffer_ and so is initialised first.
c_stream::c_stream(t_stream* underlying, int32_t capacity)
    : underlying_(underlying), capacity_(capacity > 0 ? capacity : 1), buffer_(new unsigned char[capacity_]) {}

c_stream::~c_stream() = default;

int64_t c_stream::read(void* buffer, int64_t count) { return underlying_->read(buffer, count); }
int64_t c_stream::write(const void* buffer, int64_t count) { return underlying_->write(buffer, count); }
void c_stream::skip(int64_t count) { underlying_->seek(count, 1); }
int64_t c_stream::tell() { return underlying_->tell(); }
int32_t c_stream::int32(int32_t) { throw "nop"; }
uint8_t c_stream::byte(uint8_t) { throw "nop"; }
bool c_stream::boolean(bool) { throw "nop"; }
std::string c_stream::string(const std::string&) { throw "nop"; }

// ---- c_read_stream

c_read_stream::c_read_stream(t_stream* underlying, int32_t capacity) : c_stream(underlying, capacity) {}

int64_t c_read_stream::read(void* buffer, int64_t count) {
    if (count < 0) throw "error";
    auto* out = static_cast<unsigned char*>(buffer);
    int64_t available = fill_ - position_;
    if (available >= count) {
        std::memcpy(out, buffer_.get() + position_, static_cast<size_t>(count));
        position_ += static_cast<int32_t>(count);
        return count;
    }
    std::memcpy(out, buffer_.get() + position_, static_cast<size_t>(available));
    position_ = fill_;
    int64_t remaining = count - available;
    // A remainder of at least a whole buffer goes straight to the caller, saving a copy. The
    // buffer stays empty, so tell still agrees with the underlying position.
    if (remaining >= capacity_) {
        if (underlying_->read(out + available, remaining) != remaining) throw "error";
        return count;
    }
    // Refill with what the stream still holds, up to the capacity; a short file ends here.
    position_ = fill_ = 0;
    // A negative result from the underlying read counts as no bytes, which keeps fill_ usable as a
    // bound.
    fill_ = static_cast<int32_t>(std::max<int64_t>(0, underlying_->read(buffer_.get(), capacity_)));
    if (fill_ < remaining) {
        // Marks the short refill as consumed before throwing, so a later read does not hand out
        // these bytes.
        position_ = fill_;
        throw "error";
    }
    std::memcpy(out + available, buffer_.get(), static_cast<size_t>(remaining));
    position_ = static_cast<int32_t>(remaining);
    return count;
}

int64_t c_read_stream::write(const void*, int64_t) { throw "error"; }

void c_read_stream::skip(int64_t count) {
    // Must come before the buffer is dropped, since tell depends on position_ and fill_. With
    // 65536 bytes filled from the start and 100 consumed, skip(10) seeks to 110, not to 65546.
    int64_t target = tell() + count;
    position_ = fill_ = 0;
    if (target < 0 || underlying_->seek(target, 0) != target) throw "error";
}

int64_t c_read_stream::tell() { return underlying_->tell() + position_ - fill_; }

int64_t c_read_stream::size() { return underlying_->size(); }

template <int N>
uint64_t c_read_stream::read_le() {
    unsigned char bytes[N];
    read(bytes, N);
    uint64_t value = 0;
    // Starts at the last, most significant byte, so the bytes 34 12 give 0x1234 whatever the byte
    // order of the machine.
    for (int i = N - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

bool c_read_stream::read_bool() { return read_le<1>() != 0; }
uint8_t c_read_stream::read_u8() { return static_cast<uint8_t>(read_le<1>()); }
uint16_t c_read_stream::read_u16() { return static_cast<uint16_t>(read_le<2>()); }
int32_t c_read_stream::read_int32() { return static_cast<int32_t>(static_cast<uint32_t>(read_le<4>())); }

float c_read_stream::read_float() {
    uint32_t bits = static_cast<uint32_t>(read_le<4>());
    float value;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

double c_read_stream::read_double() {
    uint64_t bits = read_le<8>();
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::string c_read_stream::read_string() {
    int32_t length = read_int32();
    if (length < 0) throw "error";
    // A length beyond the rest of the data is damage: refuse it before allocating.
    if (length > fill_ - position_ && length > underlying_->size() - tell()) throw "error";
    std::string text(static_cast<size_t>(length), '\0');
    read(text.data(), length);
    return text;
}

int32_t c_read_stream::int32(int32_t) { return read_int32(); }
uint8_t c_read_stream::byte(uint8_t) { return read_u8(); }
bool c_read_stream::boolean(bool) { return read_bool(); }
std::string c_read_stream::string(const std::string&) { return read_string(); }

// ---- c_write_stream

c_write_stream::c_write_stream(t_stream* underlying, int32_t capacity) : c_stream(underlying, capacity) {}

// The body runs before the base class destroys buffer_ and underlying_, so the waiting bytes can
// still be written.
c_write_stream::~c_write_stream() { flush(); }

// A failure is remembered rather than thrown, and nothing clears it; later writes still go ahead,
// and close reports it.
void c_write_stream::write_out(const void* data, int64_t count) {
    if (underlying_->write(data, count) != count) failed_ = true;
}

void c_write_stream::flush() {
    if (!underlying_ || position_ == 0) return;
    write_out(buffer_.get(), position_);
    position_ = 0;
}

int64_t c_write_stream::read(void*, int64_t) { throw "error"; }

int64_t c_write_stream::write(const void* buffer, int64_t count) {
    if (count < 0) throw "error";
    // Flushing first keeps the bytes in order when a large block bypasses the buffer below. A
    // block of exactly capacity_ bytes still fits the emptied buffer.
    if (position_ + count > capacity_) flush();
    if (count > capacity_) {
        write_out(buffer, count);
        return count;
    }
    std::memcpy(buffer_.get() + position_, buffer, static_cast<size_t>(count));
    position_ += static_cast<int32_t>(count);
    return count;
}

void c_write_stream::skip(int64_t count) {
    // The seek counts from the underlying position, which lags behind by the waiting bytes until
    // they are written.
    flush();
    if (underlying_->seek(count, 1) < 0) failed_ = true;
}

bool c_write_stream::close() {
    flush();
    if (!underlying_->close()) failed_ = true;
    return !failed_;
}

void c_write_stream::seek_to(int64_t position) {
    flush();
    if (underlying_->seek(position, 0) < 0) failed_ = true;
}

// With the underlying stream at 1000 and 24 bytes waiting, the position is 1024.
int64_t c_write_stream::tell() { return underlying_->tell() + position_; }

template <int N>
void c_write_stream::write_le(uint64_t value) {
    unsigned char bytes[N];
    for (int i = 0; i < N; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    write(bytes, N);
}

// The value is stored as its low byte, not reduced to 0 or 1; read_bool takes a nonzero byte as
// true.
void c_write_stream::write_bool(int value) { write_le<1>(static_cast<uint8_t>(value)); }
void c_write_stream::write_u8(uint8_t value) { write_le<1>(value); }
void c_write_stream::write_u16(uint16_t value) { write_le<2>(value); }
void c_write_stream::write_int32(int32_t value) { write_le<4>(static_cast<uint32_t>(value)); }

void c_write_stream::write_float(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    write_le<4>(bits);
}

void c_write_stream::write_double(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    write_le<8>(bits);
}

void c_write_stream::write_string(const std::string& value) {
    // The length prefix is a signed 32-bit number, so longer text is refused before anything is
    // written.
    if (value.size() > static_cast<size_t>(INT32_MAX)) throw "error";
    write_int32(static_cast<int32_t>(value.size()));
    write(value.data(), static_cast<int64_t>(value.size()));
}

void c_write_stream::write_be_int16(int16_t value) { write_be_uint16(static_cast<uint16_t>(value)); }

void c_write_stream::write_be_uint16(uint16_t value) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    write(bytes, 2);
}

void c_write_stream::write_be32(uint32_t value) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    write(bytes, 4);
}

int64_t c_write_stream::write_packbits(const unsigned char* data, int64_t length) {
    // Packets are gathered first and written in one piece: a row costs one buffered write.
    if (length <= 0) return 0;
    // Sized for the worst case, because packbits_encode does not check for room.
    std::vector<unsigned char> out(static_cast<size_t>(packbits_bound(length)));
    const int64_t total = packbits_encode(data, length, out.data());
    write(out.data(), total);
    return total;
}

// One header per started 127 bytes: 127 gives 128, and 128 gives 130. Runs never exceed this, as
// each saves at least one byte, enough to pay for an extra literal header.
int64_t packbits_bound(int64_t length) { return length + (length + 126) / 127; }

// A literal of n bytes has the header n - 1, a run of n the header 1 - n as a byte: a a a b
// becomes FE a 00 b.
int64_t packbits_encode_reference(const unsigned char* data, int64_t length, unsigned char* out) {
    unsigned char* at = out;
    packbits_walk(
        data, length,
        [&](const unsigned char* bytes, int64_t count) {
            *at++ = static_cast<unsigned char>(count - 1);
            std::memcpy(at, bytes, static_cast<size_t>(count));
            at += count;
        },
        [&](unsigned char b, int64_t count) {
            *at++ = static_cast<unsigned char>(1 - count);
            *at++ = b;
        });
    return at - out;
}

namespace {

// With the first byte lowest, counting trailing zero bits finds the earliest match in memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the word scans take the first byte as the lowest");

// Multiplying a byte by this repeats it in all eight places: 0x41 becomes 0x4141414141414141.
constexpr uint64_t kOnes = 0x0101010101010101ull;

uint64_t load_word(const unsigned char* p) {
    uint64_t w;
    // memcpy allows any alignment, which the scans need as they load from arbitrary offsets.
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The bytes equal to data[0] from data on, at most limit (limit >= 1).
int64_t run_length(const unsigned char* data, int64_t limit) {
    const uint64_t pattern = data[0] * kOnes;
    int64_t n = 1;
    for (; n + 8 <= limit; n += 8) {
        const uint64_t diff = load_word(data + n) ^ pattern;
        // The lowest set bit lies in the first differing byte: bit 16 gives 16 / 8 = 2 further
        // equal bytes.
        if (diff) return n + __builtin_ctzll(diff) / 8;
    }
    while (n < limit && data[n] == data[0]) ++n;
    return n;
}

// Set by a test to scan eight bytes a step where the processor has AVX-512.
bool g_narrow_packbits = false;

// The first position from `from` on where three equal bytes start; length when none does.
int64_t next_triple(const unsigned char* data, int64_t from, int64_t length) {
    int64_t i = from;
    // The wide scan just moves i forward, and the loops below find the triple from there. It must
    // not pass the start of a triple, because nothing looks back.
    if (!g_narrow_packbits && paint::cpu_has_avx512bw()) i = paint::packbits_avx512::skip_to_triple(data, i, length);
    // The load at i + 2 ends at i + 9, hence the 10 bytes required; each step tests the eight
    // starts i to i + 7.
    for (; i + 10 <= length; i += 8) {
        const uint64_t a = load_word(data + i), b = load_word(data + i + 1), c = load_word(data + i + 2);
        const uint64_t x = (a ^ b) | (b ^ c);   // a zero byte where a triple starts
        // The lowest byte this flags is a true zero; borrows only flag bytes above one.
        const uint64_t zero = (x - kOnes) & ~x & (kOnes << 7);
        // The flag is the top bit of its byte: a triple starting at i + 2 sets bit 23, and 23 / 8
        // = 2.
        if (zero) return i + __builtin_ctzll(zero) / 8;
    }
    // Covers short rows and the tail that the word loop cannot load.
    for (; i + 2 < length; ++i)
        if (data[i] == data[i + 1] && data[i + 1] == data[i + 2]) return i;
    return length;
}

unsigned char* put_literals(const unsigned char* bytes, int64_t count, unsigned char* at) {
    // A count of 0 writes nothing, so a row that opens with a run gets no empty packet.
    while (count > 0) {
        const int64_t n = std::min<int64_t>(count, 127);
        *at++ = static_cast<unsigned char>(n - 1);
        std::memcpy(at, bytes, static_cast<size_t>(n));
        at += n;
        bytes += n;
        count -= n;
    }
    return at;
}

}  // namespace

bool use_wide_packbits(bool wide) {
    const bool previous = !g_narrow_packbits;
    g_narrow_packbits = !wide;
    return previous;
}

// Alternates literals up to the next triple with the run found there. For a b b b b c, next_triple
// gives 1, so 00 a is written, then FD b for the run of 4, then 00 c: 6 bytes.
int64_t packbits_encode(const unsigned char* data, int64_t length, unsigned char* out) {
    unsigned char* at = out;
    int64_t i = 0;
    while (i < length) {
        const int64_t run = next_triple(data, i, length);
        at = put_literals(data + i, run - i, at);
        // No triple is left and the tail is already written; going on would read past the row.
        if (run == length) break;
        const int64_t n = run_length(data + run, std::min<int64_t>(127, length - run));
        *at++ = static_cast<unsigned char>(1 - n);
        *at++ = data[run];
        // A longer run resumes here: 130 equal bytes give runs of 127 and 3, while 128 give a run
        // of 127 and a one-byte literal.
        i = run + n;
    }
    return at - out;
}

// Returning the argument lets x = s.int32(x) keep x when writing and load it when reading.
int32_t c_write_stream::int32(int32_t value) {
    write_int32(value);
    return value;
}

uint8_t c_write_stream::byte(uint8_t value) {
    write_u8(value);
    return value;
}

bool c_write_stream::boolean(bool value) {
    write_bool(value);
    return value;
}

std::string c_write_stream::string(const std::string& value) {
    write_string(value);
    return value;
}
