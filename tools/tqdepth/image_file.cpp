/*
 * Checks image sizes and opens files for the image readers and writers, turning every failure into
 * an ImageError prefixed with the path. Writes go through OutputFile, which writes into a
 * temporary file beside the target and renames it over the target only in commit. A failed or
 * abandoned write therefore leaves any existing target untouched.
 */
#include "image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tqdepth {

void failImage(const std::string& path, const std::string& reason) {
    throw ImageError(path + ": " + reason);
}

void checkImageSize(const std::string& path, int64_t width, int64_t height) {
    if (width < 1 || height < 1) {
        failImage(path, "image has no pixels");
    }
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
        failImage(path, "image of " + std::to_string(width) + "x" + std::to_string(height) + " is too large");
    }
}

InputFile openForReading(const std::string& path) {
    struct stat status {};
    // stat runs first so a directory or other non-regular file gets its own message before opening
    // is tried.
    if (::stat(path.c_str(), &status) != 0) {
        failImage(path, std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        failImage(path, "is a directory; a file is needed here");
    }
    if (!S_ISREG(status.st_mode)) {
        failImage(path, "not a regular file");
    }
    InputFile file(path);
    if (file.get() == nullptr) {
        failImage(path, std::strerror(errno));
    }
    return file;
}

OutputFile::OutputFile(const std::string& path)
    : path_(path), temporary_(path + ".partial-" + std::to_string(::getpid())) {
    // O_NOFOLLOW refuses a temporary path that is a symbolic link, and O_TRUNC empties a leftover
    // temporary of the same name.
    const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        failImage(path_, std::string("cannot write: ") + std::strerror(errno));
    }
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary_.c_str());
        failImage(path_, std::string("cannot write: ") + std::strerror(error));
    }
}

OutputFile::~OutputFile() {
    // A non-null file_ means commit never ran, so the partial temporary is removed.
    if (file_ != nullptr) {
        std::fclose(file_);
        ::unlink(temporary_.c_str());
    }
}

// A non-empty reason from the caller still closes and removes the temporary, then throws with that
// reason; rename runs only when both the caller and fclose succeeded.
void OutputFile::commit(std::string reason) {
    FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0 && reason.empty()) {
        reason = std::strerror(errno);  // buffered bytes that never reached the disk
    }
    if (reason.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        reason = std::strerror(errno);
    }
    if (!reason.empty()) {
        ::unlink(temporary_.c_str());
        failImage(path_, "cannot write: " + reason);
    }
}

}  // namespace tqdepth
