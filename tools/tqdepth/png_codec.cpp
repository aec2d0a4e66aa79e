/*
 * Decodes and encodes PNG through libpng, with a PngSession holding the FILE, libpng's structs and
 * the last error text. Reading runs startPngRead, then readPngHeader, which checks colour type and
 * depth and calls checkImageSize, then, for readPng, pngReadRows into rows the caller owns.
 * Writing points rows into the caller's buffer and runs pngWrite inside an OutputFile that is
 * committed with the failure reason. Errors inside libpng reach onPngError, which keeps the
 * message and longjmps back to the setjmp of the running step, which then returns false.
 */
#include "png_codec.h"

#include "image_file.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace tqdepth {

namespace {

// Finds the byte order at run time from the first byte of the value 1 in memory.
bool hostIsLittleEndian() {
    const uint16_t probe = 1;
    uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// libpng reports errors by longjmp. The functions that call setjmp below are plain C-style steps that
// keep every C++ object outside them (the caller owns the buffers), so a longjmp never skips a
// destructor and no local changed after setjmp is read afterwards.

struct PngSession {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Picks the destroy function the destructor calls; it has to match how png was created.
    bool writing = false;
    // Filled by onPngError; it stays empty when libpng gave no message.
    char message[256] = "";

    // Frees only what was created: a null png means there is nothing to free, and info is passed
    // only when it exists.
    ~PngSession() {
        if (png == nullptr) {
            return;
        }
        if (writing) {
            png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        } else {
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        }
    }
};

void onPngError(png_structp png, png_const_charp message) {
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    std::snprintf(session->message, sizeof session->message, "%s", message);
    // png_longjmp does not return; control resumes at the setjmp of whichever step function was
    // running.
    png_longjmp(png, 1);
}

// Warnings are discarded with no message.
void onPngWarning(png_structp, png_const_charp) {}

void readPngBytes(png_structp png, png_bytep data, size_t length) {
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, session->file) != length) {
        // A short read becomes a libpng error, so it reaches onPngError and fails the running step
        // with this text.
        png_error(png, "file is truncated");
    }
}

void writePngBytes(png_structp png, png_bytep data, size_t length) {
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, session->file) != length) {
        // onPngError copies errno's text into the session before the longjmp.
        png_error(png, std::strerror(errno));
    }
}

void flushPng(png_structp png) {
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    if (std::fflush(session->file) != 0) {
        png_error(png, std::strerror(errno));
    }
}

struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
};

bool pngReadHeader(PngSession* session, PngHeader* header) {
    // setjmp returns nonzero only when onPngError jumps back here.
    if (setjmp(png_jmpbuf(session->png))) {
        return false;
    }
    // Damaged data is an error even where libpng would only warn: a half-decoded depth image is worse
    // than none.
    png_set_benign_errors(session->png, 0);
    png_set_read_fn(session->png, session, readPngBytes);
    png_read_info(session->png, session->info);
    png_get_IHDR(session->png, session->info, &header->width, &header->height, &header->bitDepth, &header->colourType,
                 nullptr, nullptr, nullptr);
    return true;
}

bool pngReadRows(PngSession* session, png_bytep* rows, size_t rowBytes) {
    if (setjmp(png_jmpbuf(session->png))) {
        return false;
    }
    if (hostIsLittleEndian()) {
        png_set_swap(session->png);  // PNG stores samples big-endian
    }
    // For an interlaced file png_read_image runs every pass, so the rows receive the finished
    // image.
    png_set_interlace_handling(session->png);
    png_read_update_info(session->png, session->info);
    // Protects the caller's row buffers: a 640-wide 16-bit image must give 1280 bytes, and any
    // other size raises an error before png_read_image writes into them.
    if (png_get_rowbytes(session->png, session->info) != rowBytes) {
        png_error(session->png, "unexpected row size");
    }
    png_read_image(session->png, rows);
    png_read_end(session->png, nullptr);
    return true;
}

bool pngWrite(PngSession* session, const PngHeader* header, png_bytep* rows) {
    if (setjmp(png_jmpbuf(session->png))) {
        return false;
    }
    png_set_write_fn(session->png, session, writePngBytes, flushPng);
    // Depth noise defeats strong compression anyway; the fast setting keeps writing well below the time
    // a filter takes, at a few percent more bytes.
    png_set_compression_level(session->png, 1);
    png_set_IHDR(session->png, session->info, header->width, header->height, header->bitDepth, header->colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(session->png, session->info);
    // Set after png_write_info, and only for 16-bit data; 8-bit RGB bytes have no byte order to
    // swap.
    if (header->bitDepth == 16 && hostIsLittleEndian()) {
        png_set_swap(session->png);
    }
    png_write_image(session->png, rows);
    png_write_end(session->png, nullptr);
    return true;
}

void startPngRead(PngSession& session, const std::string& path) {
    session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, onPngError, onPngWarning);
    if (session.png != nullptr) {
        session.info = png_create_info_struct(session.png);
    }
    if (session.png == nullptr || session.info == nullptr) {
        failImage(path, "out of memory");
    }
}

PngHeader readPngHeader(PngSession& session, const std::string& path, SampleKind kind) {
    PngHeader header;
    if (!pngReadHeader(&session, &header)) {
        failImage(path, std::string("damaged PNG: ") + session.message);
    }
    // Only plain greyscale passes. Greyscale with alpha gets its own message, and every other
    // colour type gets the colour message.
    switch (header.colourType) {
        case PNG_COLOR_TYPE_GRAY:
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            failImage(path, "greyscale PNG with alpha; depth images are single-channel 16-bit PNG");
        default:
            failImage(path, "colour PNG; depth images are single-channel 16-bit greyscale PNG");
    }
    // 8-bit greyscale is accepted only when disparity codes are read: the same 8-bit file passes
    // as codes and is refused as depth. Depths 1, 2 and 4 are always refused.
    const bool eightBitCodes = kind == SampleKind::DisparityCodes && header.bitDepth == 8;
    if (header.bitDepth != 16 && !eightBitCodes) {
        failImage(path, std::to_string(header.bitDepth) + "-bit greyscale PNG; depth images are 16-bit PNG");
    }
    checkImageSize(path, header.width, header.height);
    return header;
}

void writePng(const std::string& path, int width, int height, int bitDepth, int colourType, const uint8_t* data,
              size_t rowBytes) {
    OutputFile file(path);
    // One pointer per row, rowBytes apart in the caller's buffer.
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) {
        rows[y] = const_cast<png_bytep>(data + static_cast<size_t>(y) * rowBytes);  // libpng only reads them
    }
    PngHeader header;
    header.width = static_cast<png_uint_32>(width);
    header.height = static_cast<png_uint_32>(height);
    header.bitDepth = bitDepth;
    header.colourType = colourType;

    std::string reason;
    {
        PngSession session;
        session.file = file.get();
        session.writing = true;
        session.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, onPngError, onPngWarning);
        if (session.png != nullptr) {
            session.info = png_create_info_struct(session.png);
        }
        if (session.png == nullptr || session.info == nullptr) {
            reason = "out of memory";
        } else if (!pngWrite(&session, &header, rows.data())) {
            // A fixed text is used when libpng failed without giving a message.
            reason = session.message[0] != '\0' ? session.message : "PNG encoder failed";
        }
    }
    file.commit(reason);
}

}  // namespace

ImageInfo probePng(FILE* file, const std::string& path, SampleKind kind) {
    PngSession session;
    session.file = file;
    startPngRead(session, path);
    const PngHeader header = readPngHeader(session, path, kind);
    ImageInfo info;
    info.format = ImageFormat::Png;
    info.width = static_cast<int>(header.width);
    info.height = static_cast<int>(header.height);
    return info;
}

DepthImage readPng(FILE* file, const std::string& path, SampleKind kind) {
    // The session lives for the whole function, so its destructor frees the libpng state on
    // return.
    PngSession session;
    session.file = file;
    startPngRead(session, path);
    const PngHeader header = readPngHeader(session, path, kind);

    DepthImage image;
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    // After readPngHeader only depths 8 and 16 remain, and 8 only for disparity codes.
    if (header.bitDepth == 8) {
        // 8-bit codes are read as bytes and widened with their values kept.
        std::vector<uint8_t> bytes(image.pixels.size());
        std::vector<png_bytep> byteRows(image.height);
        for (int y = 0; y < image.height; ++y) {
            // Rows are width bytes apart, one byte per sample.
            byteRows[y] = &bytes[static_cast<size_t>(y) * image.width];
        }
        if (!pngReadRows(&session, byteRows.data(), static_cast<size_t>(image.width))) {
            failImage(path, std::string("damaged PNG: ") + session.message);
        }
        // Each byte is widened unchanged: 200 stays 200 as a 16-bit sample.
        std::copy(bytes.begin(), bytes.end(), image.pixels.begin());
        return image;
    }
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y) {
        // libpng writes the 16-bit samples straight into pixels; the swap set in pngReadRows puts
        // them in host order.
        rows[y] = reinterpret_cast<png_bytep>(&image.pixels[static_cast<size_t>(y) * image.width]);
    }
    if (!pngReadRows(&session, rows.data(), static_cast<size_t>(image.width) * 2)) {
        failImage(path, std::string("damaged PNG: ") + session.message);
    }
    return image;
}

void writeDepthPng(const std::string& path, const DepthImage& image) {
    // Passes the raw memory of pixels; on little-endian hosts pngWrite's swap turns it into PNG's
    // big-endian order.
    writePng(path, image.width, image.height, 16, PNG_COLOR_TYPE_GRAY,
             reinterpret_cast<const uint8_t*>(image.pixels.data()), static_cast<size_t>(image.width) * 2);
}

void writeRgbPngFile(const std::string& path, const RgbImage& image) {
    // Three bytes per pixel; at 8 bits no swap applies.
    writePng(path, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, image.rgb.data(),
             static_cast<size_t>(image.width) * 3);
}

}  // namespace tqdepth
