#pragma once
// The byte stream the image codecs read and write through, and its implementation over a C
// stdio FILE. Streams made by the codec layer never own their FILE: whoever opened it closes it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class CxFile {
public:
    virtual ~CxFile() = default;
    virtual bool Close() = 0;
    virtual size_t Read(void* buffer, size_t size, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t size, size_t count) = 0;
    // origin: 0 start, 1 current position, 2 end.
    virtual bool Seek(int32_t offset, int origin) = 0;
    virtual int32_t Tell() = 0;
    virtual int32_t Size() = 0;
    virtual bool Flush() = 0;
    virtual bool AtEnd() = 0;
    virtual int32_t ErrorCode() = 0;
    virtual bool PutByte(uint8_t byte) { return Write(&byte, 1, 1) == 1; }
    // The next byte, or -1 at the end.
    virtual int32_t GetByte() = 0;
    virtual char* GetLine(char* buffer, int32_t size) = 0;
    virtual int32_t ScanFormat(const char* format, void* output) = 0;
};

class CxIOFile : public CxFile {
public:
    explicit CxIOFile(FILE* file = nullptr) : file_(file) {}

    bool Close() override { return true; }
    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    bool Seek(int32_t offset, int origin) override;
    int32_t Tell() override;
    int32_t Size() override;
    bool Flush() override;
    bool AtEnd() override;
    int32_t ErrorCode() override;
    bool PutByte(uint8_t byte) override;
    int32_t GetByte() override;
    char* GetLine(char* buffer, int32_t size) override;
    int32_t ScanFormat(const char* format, void* output) override;

private:
    FILE* file_;
};

// Opens a program path ("\" separators, code page 932) with a stdio mode; null on failure.
FILE* open_cx_file(const std::string& path, const char* mode);
