// The full-resolution speckle search (Softfilter_new) gives what OpenCV's filterSpeckles gives on the
// same image with the same limits: recorded depth (the 640x480 Kinect frames and the RealSense frames
// beside the checkout, when present) and synthetic depth, with several limits and steps.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "refine/depth_samples.h"
#include "refine/kernels/speckle.h"
#include "support/plugin_library.h"

namespace {

// Loads librefine.so once, on first call, and hands every later lookup the same library.
const tqtest::PluginLibrary& refineLibrary() {
    static const tqtest::PluginLibrary lib("librefine.so");
    return lib;
}

// A 16-bit greyscale PNG, or an empty image.
tqtest::DepthImage readPng(const std::string& path) {
    // Any failure below leaves this image empty, and images() skips empty results.
    tqtest::DepthImage image;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return image;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // If libpng hits a read error it jumps back to this setjmp with a nonzero value, so the body
    // is skipped and the cleanup below still runs.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        // PNG stores 16-bit samples big-endian, and this transform swaps each one so the bytes can
        // be copied straight into uint16_t.
        png_read_png(png, info, PNG_TRANSFORM_SWAP_ENDIAN, nullptr);
        // Only 16-bit greyscale is taken; any other format leaves the image empty.
        if (png_get_bit_depth(png, info) == 16 && png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY) {
            image.width = static_cast<int>(png_get_image_width(png, info));
            image.height = static_cast<int>(png_get_image_height(png, info));
            image.pixels.resize(static_cast<size_t>(image.width) * image.height);
            png_bytepp rows = png_get_rows(png, info);
            for (int y = 0; y < image.height; ++y) {
                // Each row is width * 2 bytes, e.g. 1280 bytes for a 640-wide frame.
                std::memcpy(&image.pixels[static_cast<size_t>(y) * image.width], rows[y], image.width * 2u);
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return image;
}

std::vector<tqtest::DepthImage> images() {
    std::vector<tqtest::DepthImage> all = tqtest::recordedDepth();
    // Kinect frames missing from TQ_DATA_DIR are skipped, so the loop may add none of them.
    for (int frame : {150, 155, 159}) {
        tqtest::DepthImage kinect =
            readPng(std::string(TQ_DATA_DIR) + "/depth/kinect1_7scenes_redkitchen_seq/frame-000" +
                    std::to_string(frame) + ".depth.png");
        if (!kinect.pixels.empty()) all.push_back(std::move(kinect));
    }
    for (auto size : {std::pair<int, int>{64, 48}, std::pair<int, int>{131, 77}}) {
        tqtest::DepthImage synthetic{size.first, size.second, tqtest::syntheticDepth(size.first, size.second, 5)};
        // filterSpeckles works on signed 16-bit values.
        for (uint16_t& v : synthetic.pixels) v = v > 32767 ? 32767 : v;
        all.push_back(std::move(synthetic));
    }
    return all;
}

TEST(SpeckleOpenCV, FullSearchMatchesFilterSpeckles) {
    const auto search = refineLibrary().symbol<decltype(&Softfilter_new)>("Softfilter_new");
    ASSERT_NE(search, nullptr);
    cv::setNumThreads(1);
    for (const tqtest::DepthImage& image : images()) {
        for (int maxSize : {1, 20, 480}) {
            for (int maxDiff : {0, 16, 64}) {
                SCOPED_TRACE(testing::Message() << image.width << "x" << image.height << " max_size " << maxSize
                                                << " max_diff " << maxDiff);
                std::vector<uint16_t> ours = image.pixels;
                // The work buffer is 9 bytes per pixel, as in the kernel tests.
                std::vector<uint8_t> buffer(9 * ours.size());
                search(buffer.data(), ours.data(), image.width, image.height, static_cast<unsigned>(maxDiff), maxSize,
                       0);
                std::vector<uint16_t> theirs = image.pixels;
                // The Mat wraps theirs.data() without copying, so filterSpeckles rewrites theirs
                // in place.
                cv::Mat mat(image.height, image.width, CV_16SC1, theirs.data());
                // newVal 0 marks removed speckles, matching the 0 our search writes.
                cv::filterSpeckles(mat, 0, maxSize, maxDiff);
                ASSERT_EQ(ours, theirs);
                // At this pair the image must also change, so the equality above cannot come from
                // two calls that both did nothing.
                if (maxSize == 480 && maxDiff == 16) {
                    EXPECT_NE(ours, image.pixels);
                }
            }
        }
    }
}

}  // namespace
