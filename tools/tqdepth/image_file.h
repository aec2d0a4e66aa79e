// Plumbing shared by the PNG and PGM codecs: failures that name the file, the size limit, and files
// that close on every path (and, when written, appear only once complete).
#pragma once

#include "image_io.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace tqdepth {

[[noreturn]] void failImage(const std::string& path, const std::string& reason);

// Refuses empty images and images above the size limit.
void checkImageSize(const std::string& path, int64_t width, int64_t height);

// A file open for reading that closes itself on every path.
class InputFile {
public:
    explicit InputFile(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}
    ~InputFile() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    InputFile(InputFile&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile& operator=(InputFile&&) = delete;

    FILE* get() const { return file_; }

private:
    FILE* file_;
};

// A regular file opened for reading; anything else (missing, a directory, unreadable) is refused.
InputFile openForReading(const std::string& path);

// Writes go to a temporary file beside the target, which replaces the target only once complete: a
// failed write (a full disk, a killed run) never leaves a truncated image behind or destroys an earlier
// good one, and nothing but the temporary is ever removed.
class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    FILE* get() const { return file_; }

    // Closes the file and puts it in place; reason, when not empty, is an earlier write failure.
    void commit(std::string reason);

private:
    std::string path_;
    std::string temporary_;
    FILE* file_ = nullptr;
};

}  // namespace tqdepth
