#pragma once
// A t_stream over bytes in memory for stream tests: it counts the reads that reach it and can
// be told to accept only a limited number of bytes, as a full disk would.
#include "paint/base/t_stream.h"

#include <algorithm>
#include <cstring>
#include <string>

class memory_stream : public t_stream {
public:
    explicit memory_stream(std::string bytes = "") : bytes(std::move(bytes)) {}

    int64_t read(void* buffer, int64_t count) override {
        ++reads;
        int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, static_cast<int64_t>(bytes.size()) - pos));
        std::memcpy(buffer, bytes.data() + pos, static_cast<size_t>(n));
        pos += n;
        return n;
    }
    int64_t write(const void* buffer, int64_t count) override {
        int64_t n = std::min(count, write_limit);
        write_limit -= n;
        if (bytes.size() < static_cast<size_t>(pos + n)) bytes.resize(static_cast<size_t>(pos + n));
        std::memcpy(&bytes[static_cast<size_t>(pos)], buffer, static_cast<size_t>(n));
        pos += n;
        return n;
    }
    int64_t seek(int64_t offset, int origin) override {
        int64_t base = origin == 0 ? 0 : origin == 1 ? pos : static_cast<int64_t>(bytes.size());
        if (base + offset < 0) return -1;
        return pos = base + offset;
    }

    std::string bytes;
    int64_t pos = 0;
    int reads = 0;
    int64_t write_limit = INT64_MAX;
};
