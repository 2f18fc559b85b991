// The fuzz input as a stream of choices, for the targets that turn bytes into steps.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes, one at a time; 0 once they run out.
class byte_source {
public:
    byte_source(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    int next() { return at_ < size_ ? data_[at_++] : 0; }
    int below(int n) { return next() % n; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
