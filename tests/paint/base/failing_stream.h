#pragma once
// A file stream that takes only so many bytes, as a full disk does, and can fail its close.
#include <algorithm>
#include <cstdint>
#include <string>

#include "paint/base/t_stream.h"

class FailingStream : public t_stream {
public:
    FailingStream(const std::string& path, int64_t limit, bool fail_close = false)
        : file_(path, t_file_stream::create_mode), limit_(limit), fail_close_(fail_close)
    {
    }
    int64_t read(void* buffer, int64_t count) override { return file_.read(buffer, count); }
    int64_t write(const void* buffer, int64_t count) override
    {
        const int64_t n = std::min(count, limit_);
        limit_ -= n;
        return file_.write(buffer, n);
    }
    int64_t seek(int64_t offset, int origin) override { return file_.seek(offset, origin); }
    bool close() override { return file_.close() && !fail_close_; }

private:
    t_file_stream file_;
    int64_t limit_;
    bool fail_close_;
};
