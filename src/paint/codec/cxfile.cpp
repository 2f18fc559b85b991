/*
 * Forwards stream calls to the C stdio FILE it was given and returns a fixed value when there is
 * none, so callers need no null test of their own.
 */
#include "paint/codec/cxfile.h"


size_t CxIOFile::Read(void* buffer, size_t size, size_t count) {
    return file_ ? fread(buffer, size, count, file_) : 0;
}

size_t CxIOFile::Write(const void* buffer, size_t size, size_t count) {
    return file_ ? fwrite(buffer, size, count, file_) : 0;
}

bool CxIOFile::Seek(int32_t offset, int origin) {
    static const int origins[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // The range check protects the table lookup that follows.
    if (!file_ || origin < 0 || origin > 2) return false;
    return fseek(file_, offset, origins[origin]) == 0;
}

int32_t CxIOFile::Tell() { return file_ ? static_cast<int32_t>(ftell(file_)) : 0; }

int32_t CxIOFile::Size() {
    if (!file_) return -1;
    long position = ftell(file_);
    fseek(file_, 0, SEEK_END);
    long size = ftell(file_);
    // Measuring moves the file position, so it is put back for the next read or write.
    fseek(file_, position, SEEK_SET);
    return static_cast<int32_t>(size);
}

bool CxIOFile::Flush() { return file_ && fflush(file_) == 0; }

// stdio sets this flag once a read has hit the end, so it is still false right after the last byte
// was read.
bool CxIOFile::AtEnd() { return !file_ || feof(file_) != 0; }

int32_t CxIOFile::ErrorCode() { return file_ ? ferror(file_) : -1; }

// fputc returns the byte written or a negative EOF, so even 0xFF cannot be mistaken for a failure.
bool CxIOFile::PutByte(uint8_t byte) { return file_ && fputc(byte, file_) == byte; }

int32_t CxIOFile::GetByte() { return file_ ? getc(file_) : -1; }

char* CxIOFile::GetLine(char* buffer, int32_t size) { return file_ ? fgets(buffer, size, file_) : nullptr; }

int32_t CxIOFile::ScanFormat(const char* format, void* output) {
    return file_ ? fscanf(file_, format, output) : -1;
}
