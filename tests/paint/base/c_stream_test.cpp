/*
 * Checks the buffered read and write streams and the PackBits encoder, mostly on in-memory sources
 * whose bytes, read count and write limit a test can look at. A stream owns the source it is
 * given, so the raw pointers kept here may be used only while the stream lives. Written bytes wait
 * in the stream's buffer, so they have to be flushed, or the stream destroyed, before the source
 * shows them. Reads that cannot be satisfied throw a const char*, while a short write is
 * remembered and asked for with failed().
 */
#include "paint/base/c_stream.h"

#include "common/temp_dir.h"
#include "paint/base/codec_switch_scope.h"
#include "paint/base/memory_stream.h"

#include <gtest/gtest.h>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

namespace {

// The i / 256 term keeps the pattern from repeating at each 256 bytes: byte 0 is 0 but byte 1024
// is 4. Data taken from the wrong bufferful therefore does not compare equal by chance.
std::string counting_bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 256);
    return s;
}

// Runs a writer on a write stream over memory and returns the bytes it produced.
template <class Writer>
std::string written(Writer w) {
    auto* mem = new memory_stream;
    std::string out;
    {
        c_write_stream s(mem);
        w(s);
        // Without the flush the last bytes would still wait in the buffer. They are copied out
        // before the scope ends, because the stream deletes mem with it.
        s.flush();
        out = mem->bytes;
    }
    return out;
}

std::string packbits(const std::string& in) {
    return written([&](c_write_stream& s) {
        auto data = reinterpret_cast<const unsigned char*>(in.data());
        // Also checks that the size computed in advance agrees with what the writer returns.
        EXPECT_EQ(s.write_packbits(data, static_cast<int64_t>(in.size())), packbits_size(data, static_cast<int64_t>(in.size())));
    });
}

std::string no_two_neighbours_equal(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 2 ? 'x' : 'y');
    return s;
}

}  // namespace

TEST(ReadStream, SmallReadsRefillEveryBufferful) {
    auto* mem = new memory_stream(counting_bytes(5000));
    c_read_stream s(mem, 1024);
    std::string got;
    for (int i = 0; i < 1000; ++i) {
        char four[4];
        s.read(four, 4);
        got.append(four, 4);
        // A buffer of 1024 bytes serves 256 reads of four, so the source is asked again at i =
        // 256, 512 and 768.
        EXPECT_EQ(mem->reads, i / 256 + 1) << i;
    }
    EXPECT_EQ(got, mem->bytes.substr(0, 4000));
}

TEST(ReadStream, LargeReadGoesStraightToTheSource) {
    const std::string data = counting_bytes(20000);
    auto* mem = new memory_stream(data);
    c_read_stream s(mem, 1024);
    std::string head(10, '\0'), big(5000, '\0');
    s.read(head.data(), 10);
    s.read(big.data(), 5000);  // 1014 buffered bytes, then one direct read of the rest
    // The first read filled the buffer, and the second takes the remaining 3986 bytes in one go
    // instead of in buffer-sized pieces.
    EXPECT_EQ(mem->reads, 2);
    EXPECT_EQ(head + big, data.substr(0, 5010));
    EXPECT_EQ(s.tell(), 5010);
}

TEST(ReadStream, TellCountsConsumedBytesAcrossSkips) {
    const std::string data = counting_bytes(5000);
    c_read_stream s(new memory_stream(data), 1024);
    std::string ten(10, '\0');
    s.read(ten.data(), 10);
    EXPECT_EQ(s.tell(), 10);
    s.skip(100);
    EXPECT_EQ(s.tell(), 110);
    EXPECT_EQ(s.read_u8(), static_cast<uint8_t>(data[110]));
    // Reading byte 110 has moved the position to 111, so 11 back is 100.
    s.skip(-11);
    EXPECT_EQ(s.tell(), 100);
    EXPECT_EQ(s.read_u8(), static_cast<uint8_t>(data[100]));
    // The position is 101 here, so this would go before the start of the data.
    EXPECT_THROW(s.skip(-1000), const char*);
}

// Damaged data must never hand out stale buffer bytes: every read that the data cannot
// satisfy throws.
TEST(ReadStream, ReadsPastTheEndThrow) {
    struct Case {
        size_t size, skip, read;
    } cases[] = {
        {3, 0, 4},        // short typed read
        {1500, 1000, 600},  // refill comes up short
        {3000, 0, 4000},  // direct read comes up short
        {0, 0, 1},
    };
    for (const Case& c : cases) {
        c_read_stream s(new memory_stream(counting_bytes(c.size)), 1024);
        std::vector<char> out(c.read);
        // In the second case the read wants bytes 1000 to 1599 of a source that ends at 1500.
        s.skip(static_cast<int64_t>(c.skip));
        EXPECT_THROW(s.read(out.data(), static_cast<int64_t>(c.read)), const char*) << c.size << " " << c.read;
    }
    c_read_stream s(new memory_stream("abc"));
    EXPECT_THROW(s.read_int32(), const char*);
    EXPECT_THROW(s.read_u8(), const char*);  // the failed read consumed what there was
}

TEST(ReadStream, BadStringLengthsThrowBeforeAllocating) {
    struct Case {
        // The length is checked against what is left. 11 with ten bytes and 2000 with 1999 are one
        // too many, -1 would be huge if taken as unsigned, and INT32_MAX would ask for 2 GB. The
        // string of exactly three bytes below shows the limit itself is accepted.
        int32_t length;
        size_t bytes_after;
    } cases[] = {{-1, 10}, {INT32_MAX, 10}, {11, 10}, {2000, 1999}};
    for (const Case& c : cases) {
        std::string data = written([&](c_write_stream& w) { w.write_int32(c.length); });
        data += std::string(c.bytes_after, 'z');
        c_read_stream s(new memory_stream(data));
        EXPECT_THROW(s.read_string(), const char*) << c.length;
    }
    std::string exact = written([](c_write_stream& w) { w.write_int32(3); }) + "abc";
    c_read_stream s(new memory_stream(exact));
    EXPECT_EQ(s.read_string(), "abc");
}

TEST(ReadStream, WritingThrows) {
    c_read_stream s(new memory_stream("x"));
    EXPECT_THROW(s.write("x", 1), const char*);
}

TEST(WriteStream, ByteOrders) {
    EXPECT_EQ(written([](c_write_stream& s) { s.write_be_int16(0x1234); }), "\x12\x34");
    EXPECT_EQ(written([](c_write_stream& s) { s.write_be_uint16(0xFEDC); }), "\xFE\xDC");
    EXPECT_EQ(written([](c_write_stream& s) { s.write_be_int16(-2); }), "\xFF\xFE");
    EXPECT_EQ(written([](c_write_stream& s) { s.write_be32(0x12345678); }), "\x12\x34\x56\x78");
    // The plain typed writes put the low byte first, unlike the be ones. The length is given
    // because the expected text contains zero bytes.
    EXPECT_EQ(written([](c_write_stream& s) { s.write_int32(0x1234); }), std::string("\x34\x12\x00\x00", 4));
    EXPECT_EQ(written([](c_write_stream& s) { s.write_u16(0x1234); }), "\x34\x12");
    EXPECT_EQ(written([](c_write_stream& s) { s.write_bool(1); }), "\x01");
}

TEST(Streams, TypedValuesRoundTrip) {
    const std::string long_text(300, 'q');
    std::string data = written([&](c_write_stream& s) {
        s.write_bool(1);
        s.write_u8(200);
        s.write_u16(65535);
        s.write_int32(-123456789);
        s.write_float(1.5f);
        s.write_double(-0.1);
        s.write_string(long_text);
        s.write_string("");
        s.write_string("\x95\x5C");
        // These four calls serve both directions: on a write stream they store the argument and
        // return it, and on a read stream they ignore the argument and return what was stored, as
        // the checks at the end show.
        EXPECT_EQ(s.int32(7), 7);
        EXPECT_EQ(s.byte(9), 9);
        EXPECT_TRUE(s.boolean(true));
        EXPECT_EQ(s.string("sym"), "sym");
    });
    // Strings have a length of four bytes in front, so the empty one still takes 4. The sum is
    // 347.
    EXPECT_EQ(data.size(), 1 + 1 + 2 + 4 + 4 + 8 + (4 + 300) + 4 + (4 + 2) + 4 + 1 + 1 + (4 + 3));
    c_read_stream s(new memory_stream(data));
    EXPECT_TRUE(s.read_bool());
    EXPECT_EQ(s.read_u8(), 200);
    EXPECT_EQ(s.read_u16(), 65535);
    EXPECT_EQ(s.read_int32(), -123456789);
    EXPECT_EQ(s.read_float(), 1.5f);
    EXPECT_EQ(s.read_double(), -0.1);
    EXPECT_EQ(s.read_string(), long_text);
    EXPECT_EQ(s.read_string(), "");
    EXPECT_EQ(s.read_string(), "\x95\x5C");
    EXPECT_EQ(s.int32(0), 7);
    EXPECT_EQ(s.byte(0), 9);
    EXPECT_TRUE(s.boolean(false));
    EXPECT_EQ(s.string(""), "sym");
}

TEST(WriteStream, BuffersUntilFullAndTellsTheLogicalPosition) {
    auto* mem = new memory_stream;
    c_write_stream s(mem, 16);
    s.write("0123456789", 10);
    EXPECT_EQ(mem->bytes, "");
    EXPECT_EQ(s.tell(), 10);
    s.write("abcdefgh", 8);  // does not fit: the waiting 10 go first
    EXPECT_EQ(mem->bytes, "0123456789");
    s.write(std::string(20, 'L').data(), 20);  // larger than the buffer: straight through
    EXPECT_EQ(mem->bytes, "0123456789abcdefgh" + std::string(20, 'L'));
    // 10 + 8 + 20: the position counts bytes still waiting in the buffer as well as those already
    // written.
    EXPECT_EQ(s.tell(), 38);
    s.write("x", 1);
    // The waiting "x" has to go out at position 38 before the move, or it would land at 2. The
    // final size of 39 and the "Z" at 2 prove both writes.
    s.seek_to(2);
    s.write("Z", 1);
    s.flush();
    EXPECT_EQ(mem->bytes.substr(0, 4), "01Z3");
    EXPECT_EQ(mem->bytes.size(), 39u);
    EXPECT_FALSE(s.failed());
    // The wrong direction throws even for zero bytes.
    EXPECT_THROW(s.read(nullptr, 0), const char*);
}

// A disk that fills up: the stream remembers that the file is not whole.
TEST(WriteStream, RemembersShortWrites) {
    auto* mem = new memory_stream;
    mem->write_limit = 5;
    c_write_stream s(mem, 16);
    s.write("0123", 4);
    s.flush();
    EXPECT_FALSE(s.failed());
    // The first four bytes fit under the limit of 5, these six do not. As the error comes up only
    // when the buffer is written out, failed() has to be asked after flush().
    s.write("456789", 6);
    EXPECT_FALSE(s.failed());  // still waiting in the buffer
    s.flush();
    EXPECT_TRUE(s.failed());

    auto* direct = new memory_stream;
    direct->write_limit = 10;
    c_write_stream d(direct, 4);
    // Eleven bytes are more than the buffer of 4 holds, so they go straight to the source and the
    // short write is known without a flush.
    d.write(std::string(11, 'x').data(), 11);
    EXPECT_TRUE(d.failed());
}

TEST(WriteStream, DestructorWritesOutWhatWaits) {
    // The stream owns and deletes its source, so it writes through a forwarder to one we keep.
    struct forward : t_stream {
        explicit forward(memory_stream& m) : m(m) {}
        int64_t read(void* b, int64_t n) override { return m.read(b, n); }
        int64_t write(const void* b, int64_t n) override { return m.write(b, n); }
        int64_t seek(int64_t o, int origin) override { return m.seek(o, origin); }
        memory_stream& m;
    };
    // Declared outside the inner scope, so it outlives the stream and can be read after the
    // destructor has run.
    memory_stream target;
    {
        c_write_stream s(new forward(target));
        s.write_int32(0x01020304);
        EXPECT_EQ(target.bytes, "");
    }
    EXPECT_EQ(target.bytes, "\x04\x03\x02\x01");
}

TEST(PlainStream, TypedOperationsAreNotSupported) {
    c_stream s(new memory_stream("abcd"));
    EXPECT_THROW(s.int32(0), const char*);
    EXPECT_THROW(s.byte(0), const char*);
    EXPECT_THROW(s.boolean(false), const char*);
    EXPECT_THROW(s.string(""), const char*);
    char two[2];
    // The plain stream still reads raw bytes and keeps its position; it just has no format for
    // typed values.
    EXPECT_EQ(s.read(two, 2), 2);
    EXPECT_EQ(s.tell(), 2);
}

TEST(PackBits, Packets) {
    struct Case {
        // A header h of 0 or more is followed by h + 1 literal bytes, and a negative one by a byte
        // to repeat 1 - h times. 0xFE is -2, so three copies. 200 equal bytes split into 127
        // (0x82) and 73 (0xB8). A leading pair stays literal. The string pieces are split because
        // a letter such as A would be read as part of the hex escape.
        std::string in, out;
    } cases[] = {
        {"AAA", "\xFE" "A"},
        {"AAB", "\x02" "AAB"},
        {"ABBB", std::string("\x00" "A" "\xFE" "B", 4)},
        {std::string(200, 'b'), "\x82" "b" "\xB8" "b"},
        {std::string(127, 'c'), "\x82" "c"},
        {std::string(128, 'c'), std::string("\x82" "c" "\x00" "c", 4)},
        {"", ""},
        {"AABBB", "\x01" "AA" "\xFE" "B"},
    };
    for (const Case& c : cases) EXPECT_EQ(packbits(c.in), c.out) << c.in;

    std::string noise = no_two_neighbours_equal(300);
    std::string out = packbits(noise);
    // Literals are limited to 127 a packet: 300 = 127 + 127 + 46, with headers at 0, 128 and 256.
    // 0x7E is 126 and 0x2D is 45, each one less than its count.
    ASSERT_EQ(out.size(), 300u + 3);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x7E);
    EXPECT_EQ(static_cast<unsigned char>(out[128]), 0x7E);
    EXPECT_EQ(static_cast<unsigned char>(out[256]), 0x2D);
    EXPECT_EQ(out.substr(1, 127) + out.substr(129, 127) + out.substr(257), noise);
}

// Decoding the encoder's output gives the row back, for mixed rows of runs and noise.
TEST(PackBits, DecodesBackAndNeverUsesHeader0x80) {
    std::string row;
    // Per 500 bytes, 300 in which no two neighbours are equal, then a run of 200 that needs more
    // than one packet.
    for (int i = 0; i < 4000; ++i) row += i % 500 < 300 ? static_cast<char>((i * 31) % 7) : 'r';
    std::string out = packbits(row), back;
    for (size_t i = 0; i < out.size();) {
        auto h = static_cast<int8_t>(out[i++]);
        ASSERT_NE(h, -128);
        if (h >= 0) {
            back += out.substr(i, static_cast<size_t>(h) + 1);
            i += static_cast<size_t>(h) + 1;
        } else {
            back += std::string(static_cast<size_t>(1 - h), out[i++]);
        }
    }
    EXPECT_EQ(back, row);
}

// The word-scanning encoder writes exactly what the plain walk writes: rows built from runs of
// every length around the packet limit and the eight-byte scan, pairs and noise, cut at every
// length so runs and triples meet the row's end at each byte of a word.
TEST(PackBits, FastEncoderEqualsTheReference) {
    // A fixed seed makes the same rows on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<unsigned char> row;
    for (int piece = 0; piece < 3000; ++piece) {
        // Kind 0 is a run of up to 300, kind 1 noise, and 2 and 3 short runs. Kind 3 draws from
        // three values, so neighbouring pieces often join into longer runs.
        const int kind = int(random() % 4);
        const int n = kind == 0 ? int(random() % 300) + 1 : int(random() % 12) + 1;
        const auto value = static_cast<unsigned char>(random() % (kind == 3 ? 3 : 256));
        for (int i = 0; i < n; ++i) row.push_back(kind == 1 ? static_cast<unsigned char>(random()) : value);
    }
    std::vector<unsigned char> fast(size_t(packbits_bound(int64_t(row.size())))), plain(fast.size());
    // Both scans: 64 bytes a step where the processor has AVX-512, and eight.
    for (const bool wide : {true, false}) {
        // Needs a name: the setting is tied to the scope object, and an unnamed one would end on
        // this line.
        const wide_packbits_scope scope(wide);
        // 97 is one more than a multiple of 8, so successive starts go through all offsets within
        // a word. The + 700 keeps the longest slice inside the row.
        for (int64_t start = 0; start + 700 < int64_t(row.size()); start += 97)
            for (int64_t length : {int64_t(0), int64_t(1), int64_t(2), int64_t(3), start % 700, int64_t(700)}) {
                const int64_t a = packbits_encode(row.data() + start, length, fast.data());
                const int64_t b = packbits_encode_reference(row.data() + start, length, plain.data());
                ASSERT_EQ(a, b) << wide << " " << start << " " << length;
                // Only the first a bytes are compared, since the rest of both buffers holds
                // leftovers of earlier rounds. The check above has already stopped the test if the
                // lengths differ.
                ASSERT_EQ(0, std::memcmp(fast.data(), plain.data(), size_t(a))) << wide << " " << start << " " << length;
            }
    }
}

TEST(ReadStream, TellOverAFileWithTheDefaultBuffer) {
    temp_dir dir;
    const std::string data = counting_bytes(200000);
    dir.write_native("f", data);
    c_read_stream s(new t_file_stream(dir.path("f"), 0));
    std::string ten(10, '\0');
    s.read(ten.data(), 10);
    EXPECT_EQ(s.tell(), 10);
    s.skip(100);
    EXPECT_EQ(s.tell(), 110);
    EXPECT_EQ(s.read_u8(), static_cast<uint8_t>(data[110]));
    s.skip(150000);
    EXPECT_EQ(s.tell(), 150111);
    // 200000 - 150111 = 49889, so this read ends exactly at the end of the file and the next
    // single byte throws.
    std::string rest(49889, '\0');
    s.read(rest.data(), 49889);
    EXPECT_EQ(rest, data.substr(150111));
    EXPECT_THROW(s.read_u8(), const char*);
}
