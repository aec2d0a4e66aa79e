/*
 * Reads and writes binary PGM depth images through a FILE. readPgmHeader parses the magic, width,
 * height and maxval, and leaves the file at the first sample byte. probePgm stops there, while
 * readPgm goes on to read width*height big-endian 16-bit samples. writeDepthPgm builds the whole
 * byte buffer, writes it and passes any write error text to OutputFile::commit.
 */
#include "pgm_codec.h"

#include "image_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace tqdepth {

namespace {

struct PgmHeader {
    int64_t width = 0;
    int64_t height = 0;
    int64_t maxval = 0;
};

bool isPgmSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Stops at the next byte that is neither whitespace nor inside a comment, and pushes that byte
// back. A comment runs from '#' to the line end, and the line-end byte is then consumed as
// whitespace. At EOF nothing is pushed back.
void skipSpaceAndComments(FILE* file) {
    int c = std::fgetc(file);
    while (c != EOF) {
        if (c == '#') {
            while (c != EOF && c != '\n' && c != '\r') {
                c = std::fgetc(file);
            }
        } else if (!isPgmSpace(c)) {
            std::ungetc(c, file);
            return;
        }
        c = std::fgetc(file);
    }
}

// One header number: at least one digit, at most a value no image could need.
bool readPgmNumber(FILE* file, int64_t* value) {
    skipSpaceAndComments(file);
    int c = std::fgetc(file);
    // A sign or any other non-digit fails here, so "-5" and an empty field are rejected.
    if (c < '0' || c > '9') {
        return false;
    }
    int64_t result = 0;
    while (c >= '0' && c <= '9') {
        result = result * 10 + (c - '0');
        // Checked after each digit, so the value is at most about 10^10 before it is caught, far
        // inside int64.
        if (result > 1000000000) {
            return false;
        }
        c = std::fgetc(file);
    }
    *value = result;
    // A number ends at whitespace or a comment; the caller checks the byte after maxval itself.
    if (c != EOF) {
        std::ungetc(c, file);
    }
    // A number followed by anything else fails: in "640x480" the width stops at 'x', which is
    // neither whitespace nor '#'.
    return c == EOF || isPgmSpace(c) || c == '#';
}

PgmHeader readPgmHeader(FILE* file, const std::string& path) {
    if (std::fgetc(file) != 'P' || std::fgetc(file) != '5') {
        failImage(path, "not a binary PGM");
    }
    PgmHeader header;
    if (!readPgmNumber(file, &header.width) || !readPgmNumber(file, &header.height) ||
        !readPgmNumber(file, &header.maxval)) {
        failImage(path, "bad PGM header");
    }
    // Exactly one whitespace byte separates maxval from the samples (which may themselves look like
    // whitespace), so it is consumed here and nothing more.
    if (!isPgmSpace(std::fgetc(file))) {
        failImage(path, "bad PGM header");
    }
    if (header.maxval < 1 || header.maxval > 65535) {
        failImage(path, "bad PGM header: maxval " + std::to_string(header.maxval) + " is outside 1..65535");
    }
    // Only 16-bit samples are accepted: maxval 255 is refused, 256 is accepted.
    if (header.maxval <= 255) {
        failImage(path, "8-bit PGM (maxval " + std::to_string(header.maxval) +
                            "); depth images need 16-bit samples (maxval above 255)");
    }
    // width and height are still int64 here; the narrowing to int in probePgm and readPgm comes
    // after this check.
    checkImageSize(path, header.width, header.height);
    return header;
}

}  // namespace

ImageInfo probePgm(FILE* file, const std::string& path) {
    const PgmHeader header = readPgmHeader(file, path);
    ImageInfo info;
    info.format = ImageFormat::Pgm;
    info.width = static_cast<int>(header.width);
    info.height = static_cast<int>(header.height);
    return info;
}

DepthImage readPgm(FILE* file, const std::string& path) {
    const PgmHeader header = readPgmHeader(file, path);
    DepthImage image;
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    const size_t count = static_cast<size_t>(image.width) * image.height;
    // Two bytes per sample, since the header check guarantees maxval above 255.
    std::vector<uint8_t> bytes(count * 2);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    if (got != bytes.size()) {
        failImage(path,
                  "PGM is truncated: " + std::to_string(got) + " of " + std::to_string(bytes.size()) + " sample bytes");
    }
    image.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // High byte first: the bytes 0x03 0xE8 give 1000.
        const uint16_t value = static_cast<uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
        // A sample above maxval means the file is not what its header says.
        if (value > header.maxval) {
            failImage(path, "PGM sample " + std::to_string(value) + " exceeds maxval " + std::to_string(header.maxval));
        }
        image.pixels[i] = value;
    }
    return image;
}

void writeDepthPgm(const std::string& path, const DepthImage& image) {
    OutputFile file(path);
    // maxval 65535 always: the samples are millimetres, whatever range the input happened to declare.
    const std::string header = "P5\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n65535\n";
    std::vector<uint8_t> bytes(image.pixels.size() * 2);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // Written big-endian, mirroring readPgm: 1000 becomes 0x03 then 0xE8.
        bytes[2 * i] = static_cast<uint8_t>(image.pixels[i] >> 8);
        bytes[2 * i + 1] = static_cast<uint8_t>(image.pixels[i] & 0xff);
    }
    // reason stays empty unless a write falls short, and errno's text is taken right after the
    // failing fwrite.
    std::string reason;
    if (std::fwrite(header.data(), 1, header.size(), file.get()) != header.size() ||
        std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        reason = std::strerror(errno);
    }
    file.commit(reason);
}

}  // namespace tqdepth
