// Writes the seed corpora of the fuzz targets from the recorded depth frames: small tiles of each frame,
// coded by the library's own encoders, behind the fields each target reads first. Run once when a
// target or a format changes; the seeds are kept in the tree (fuzz/corpus/) so a fresh clone fuzzes
// from real frames without the recordings.
//
//   tq_fuzz_seeds <recorded depth directory> <corpus directory>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "codec/multi_thread_rvl.h"
#include "codec/raw_formats_reference.h"
#include "codec/rvl_codec.h"
#include "codec/rvl_neon_codec.h"
#include "codec/tc_rvl_codec.h"
#include "refine/engines/disp_outliers_ini.h"
#include "refine/engines/fp_ini_loader.h"
#include "tequra/tequra.h"
#include "tools/tqdepth/image_io.h"

namespace fs = std::filesystem;

namespace {

// Tiles small enough to keep each seed at a few kilobytes, and two odd sizes for the band split.
struct TileSize {
    int width, height;
};
constexpr TileSize kTiles[] = {{32, 24}, {17, 9}, {64, 8}};

using Bytes = std::vector<uint8_t>;

void put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

void writeSeed(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A tile from the middle of the image, where recordings hold scene rather than border.
std::vector<uint16_t> tileOf(const tqdepth::DepthImage& image, TileSize t) {
    std::vector<uint16_t> tile(static_cast<size_t>(t.width) * t.height);
    const int x0 = (image.width - t.width) / 2;
    const int y0 = (image.height - t.height) / 2;
    for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) {
            tile[static_cast<size_t>(y) * t.width + x] = image.at(x0 + x, y0 + y);
        }
    }
    return tile;
}

Bytes bytesOf(const std::vector<uint16_t>& pixels) {
    Bytes bytes(pixels.size() * 2);
    std::memcpy(bytes.data(), pixels.data(), bytes.size());
    return bytes;
}

template <class Codec>
Bytes encode(Codec& codec, const Bytes& raw, size_t capacity) {
    Bytes packet(capacity);
    const int n = codec.compressBuffer(raw.data(), static_cast<int>(raw.size()), packet.data(),
                                       static_cast<int>(packet.size()));
    packet.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return packet;
}

// The decoder targets read the frame width - 1, height - 1 and a short-output flag first.
Bytes decoderSeed(TileSize t, const Bytes& packet) {
    Bytes seed;
    put16(seed, static_cast<uint32_t>(t.width - 1));
    put16(seed, static_cast<uint32_t>(t.height - 1));
    seed.push_back(0);
    append(seed, packet);
    return seed;
}

// The host-frame targets read a type choice, a format choice (0: the target's usual format), width - 1,
// height - 1 and a frameset flag first.
Bytes frameSeed(TileSize t, bool frameset, const Bytes& data) {
    Bytes seed = {0, 0};
    put16(seed, static_cast<uint32_t>(t.width - 1));
    put16(seed, static_cast<uint32_t>(t.height - 1));
    seed.push_back(frameset ? 0x5A : 0);
    append(seed, data);
    return seed;
}

void writeCodecSeeds(const fs::path& out, const std::string& stem, const std::vector<uint16_t>& tile, TileSize t) {
    const Bytes raw = bytesOf(tile);
    const std::string name = stem + "_" + std::to_string(t.width) + "x" + std::to_string(t.height);
    const size_t pixels = tile.size();
    codec::RvlCompression rvl(t.width, t.height, 2);
    writeSeed(out / "rvl_decoder", name, decoderSeed(t, encode(rvl, raw, codec::RvlStreamCoder::maxCompressedSize(pixels))));
    codec::TCRvlCompression tcrvl(t.width, t.height, 2);
    writeSeed(out / "tc_rvl_decoder", name,
              decoderSeed(t, encode(tcrvl, raw, codec::RvlStreamCoder::maxCompressedSize(pixels))));
    codec::MTRvlCompression mt(t.width, t.height, 2);
    const Bytes mtPacket = encode(mt, raw, mt.maxPacketSize());
    writeSeed(out / "mt_rvl_decoder", name, decoderSeed(t, mtPacket));
    codec::MTTCRvlCompression mttc(t.width, t.height, 2);
    const Bytes mttcPacket = encode(mttc, raw, mttc.maxPacketSize());
    writeSeed(out / "mt_tc_rvl_decoder", name, decoderSeed(t, mttcPacket));
    codec::RvlNeonCompression neon(t.width, t.height, 2);
    const Bytes neonPacket = encode(neon, raw, neon.maxPacketSize());
    writeSeed(out / "rvl_neon_decoder", name, decoderSeed(t, neonPacket));

    // The filters read the source format from the packet; the compression filter stamps it there.
    Bytes stamped = mttcPacket;
    if (stamped.size() > 41) {
        stamped[40] = TQ_FORMAT_Y16;
        stamped[41] = 0;
    }
    writeSeed(out / "decompression_filter", name, frameSeed(t, false, stamped));
    writeSeed(out / "decompression_filter", name + "_set", frameSeed(t, true, stamped));
    writeSeed(out / "larch_decompress", name, frameSeed(t, false, neonPacket));
    writeSeed(out / "larch_decompress", name + "_set", frameSeed(t, true, neonPacket));
    writeSeed(out / "compression_filter", name, frameSeed(t, false, raw));
}

void writeUnpackSeeds(const fs::path& out, const std::string& stem, const std::vector<uint16_t>& tile, TileSize t) {
    if (t.width % 4 != 0) {
        return;
    }
    const std::string name = stem + "_" + std::to_string(t.width) + "x" + std::to_string(t.height);
    std::vector<uint32_t> values(tile.size());
    for (size_t i = 0; i < tile.size(); ++i) values[i] = tile[i] & 0x3FFF;
    // Run-length target: byte order, width / 4, height - 1, then the records.
    for (bool swapped : {false, true}) {
        Bytes records = rawref::encodeRecords(rawref::planarOf(values, t.width, t.height));
        if (swapped) {
            if (records.size() % 2 != 0) records.push_back(0);  // an empty literal keeps the words whole
            records = rawref::swapWords(records);
        }
        Bytes seed = {static_cast<uint8_t>(swapped)};
        put16(seed, static_cast<uint32_t>(t.width / 4));
        put16(seed, static_cast<uint32_t>(t.height - 1));
        append(seed, records);
        writeSeed(out / "run_length", name + (swapped ? "_swapped" : ""), seed);
    }
    // Packed-pixel target: bit depth, pixel count (16 bits, then the low four bits), map, shift, stream.
    for (unsigned bits : {10u, 11u, 12u, 14u}) {
        std::vector<uint32_t> codes(values.size());
        for (size_t i = 0; i < codes.size(); ++i) codes[i] = values[i] & ((1u << bits) - 1);
        Bytes seed = {static_cast<uint8_t>(bits)};
        put16(seed, static_cast<uint32_t>(codes.size() >> 4));
        seed.push_back(static_cast<uint8_t>(codes.size() & 15));
        seed.push_back(static_cast<uint8_t>(bits % 4));
        seed.push_back(static_cast<uint8_t>(16 - bits));
        append(seed, rawref::packStream(codes, bits));
        writeSeed(out / "packed_pixels", name + "_" + std::to_string(bits), seed);
    }
}

Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeImageSeeds(const fs::path& out, const std::string& stem, const std::vector<uint16_t>& tile, TileSize t) {
    tqdepth::DepthImage image;
    image.width = t.width;
    image.height = t.height;
    image.pixels = tile;
    const std::string name = stem + "_" + std::to_string(t.width) + "x" + std::to_string(t.height);
    const fs::path scratch = fs::temp_directory_path() / ("tq_fuzz_seed_" + name);
    tqdepth::writeDepthImage(scratch.string() + ".png", image, tqdepth::ImageFormat::Png);
    tqdepth::writeDepthImage(scratch.string() + ".pgm", image, tqdepth::ImageFormat::Pgm);
    writeSeed(out / "png_reader", name + ".png", fileBytes(scratch.string() + ".png"));
    writeSeed(out / "pgm_reader", name + ".pgm", fileBytes(scratch.string() + ".pgm"));
    fs::remove(scratch.string() + ".png");
    fs::remove(scratch.string() + ".pgm");
}

// Configuration target: the filter's index, a text-or-blob switch and a frame seed, then each item's
// default as text, one per line.
void writeConfigSeeds(const fs::path& out) {
    tq_error* error = nullptr;
    const uint32_t count = tq_get_registered_filter_count(&error);
    for (uint32_t i = 0; i < count && error == nullptr; ++i) {
        const char* name = tq_get_registered_filter_name(i, &error);
        tq_filter_t* filter = name != nullptr ? tq_create_filter(name, &error) : nullptr;
        tq_filter_config_schema_list_t* list = filter ? tq_filter_get_config_schema_list(filter, &error) : nullptr;
        const uint32_t items = list ? tq_filter_config_schema_list_get_count(list, &error) : 0;
        Bytes seed = {static_cast<uint8_t>(i), 0, static_cast<uint8_t>(i * 7)};
        for (uint32_t k = 0; k < items && error == nullptr; ++k) {
            const tq_filter_config_schema_item item = tq_filter_config_schema_list_get_item(list, k, &error);
            char text[64];
            std::snprintf(text, sizeof text, "%g\n", item.def);
            seed.insert(seed.end(), text, text + std::strlen(text));
        }
        if (name != nullptr) {
            writeSeed(out / "filter_config", name, seed);
        }
        tq_delete_filter_config_schema_list(list, &error);
        tq_delete_filter(filter, &error);
        tq_delete_error(error);
        error = nullptr;
    }
    tq_delete_error(error);
    // The chain target: a product, a sensor, a pixel type, no extra values, every key kept.
    for (uint8_t product : {0, 5, 9, 14, 20}) {
        for (uint8_t sensor : {TQ_SENSOR_IR, TQ_SENSOR_COLOR, TQ_SENSOR_DEPTH}) {
            Bytes seed = {product, 0, sensor, TQ_PIXEL_TYPE_D2D_DEPTH, 0};
            seed.resize(seed.size() + 24, 0);
            writeSeed(out / "framepipe_update", "product" + std::to_string(product) + "_sensor" + std::to_string(sensor), seed);
        }
    }
}

// A disparity-outlier record for a small image, with ROIs and intervals in every list.
DispOutliersFilterParams smallDoRecord() {
    DispOutliersFilterParams p{};
    p.spec_params = {32, 24, 0, 12, 40};
    p.dub_far_params = {60, 8.5f, 0.7f, 0.3f, 0.3f, 0.25f, 2, {{0.f, 0.f, 1.f, 0.6f}, {0.2f, 0.1f, 0.8f, 0.9f}}};
    p.iso_far_params = {2, {{10, 400}, {500, 2000}}, 3, 2, 2, 30};
    p.dub_near_params = {40, 0.2f, {5, 900}, 1, {{0.f, 0.f, 1.f, 1.f}}, 90, 1, {{0.1f, 0.5f, 0.9f, 1.f}}};
    p.iso_near_params = {1, {{20, 3000}}, 2, 3, 1, 25};
    return p;
}

// The engine target's record fields in the order it reads them (see disp_outliers_engine_fuzzer.cpp).
Bytes doEngineSeed(const DispOutliersFilterParams& p, const Bytes& pixels) {
    Bytes seed;
    const auto ratio = [&](float v) { seed.push_back(static_cast<uint8_t>((v + 0.1f) * 200.0f + 0.5f)); };
    const auto positive = [&](float v) { put16(seed, static_cast<uint32_t>(v * 256.0f)); };
    const auto rois = [&](const std::vector<ROICoord>& list) {
        seed.push_back(static_cast<uint8_t>(list.size()));
        for (const ROICoord& r : list) {
            ratio(r.x_b), ratio(r.y_b), ratio(r.x_e), ratio(r.y_e);
        }
    };
    const auto isolation = [&](const DispOutliersFilterParams::IsolateNoiseParams& q) {
        seed.push_back(static_cast<uint8_t>(q.isolate_diff_num));
        seed.push_back(static_cast<uint8_t>(q.isolate_diff_intervals.size()));
        for (const DiffInterval& d : q.isolate_diff_intervals) put16(seed, d.low_diff), put16(seed, d.high_diff);
        put16(seed, q.isolate_neighbor_dist);
        seed.push_back(static_cast<uint8_t>(q.isolate_direction_num));
        put16(seed, q.isolate_neighbor_dist_second);
        put16(seed, q.isolate_diff_max);
    };
    put16(seed, p.spec_params.img_width - 1u);
    put16(seed, p.spec_params.img_height - 1u);
    put16(seed, p.spec_params.new_val);
    put16(seed, p.spec_params.max_speckle_size);
    put16(seed, p.spec_params.max_diff);
    put16(seed, p.dub_far_params.max_pixel_count);
    positive(p.dub_far_params.min_disp_mean);
    ratio(p.dub_far_params.max_y_ratio), ratio(p.dub_far_params.max_w_ratio), ratio(p.dub_far_params.max_h_ratio);
    positive(p.dub_far_params.max_disp_contrast);
    seed.push_back(static_cast<uint8_t>(p.dub_far_params.roi_count));
    rois(p.dub_far_params.roi_coords);
    isolation(p.iso_far_params);
    put16(seed, p.dub_near_params.max_pixel_count);
    positive(p.dub_near_params.max_disp_contrast);
    put16(seed, p.dub_near_params.noise_interval.low);
    put16(seed, p.dub_near_params.noise_interval.high);
    seed.push_back(static_cast<uint8_t>(p.dub_near_params.roi_count));
    rois(p.dub_near_params.roi_coords);
    put16(seed, p.dub_near_params.max_pixel_count_big_noise);
    seed.push_back(static_cast<uint8_t>(p.dub_near_params.roi_count_big_noise));
    rois(p.dub_near_params.roi_coords_big_noise);
    isolation(p.iso_near_params);
    seed.push_back(0);  // the image has the engine's size
    append(seed, pixels);
    return seed;
}

Bytes prefixed(Bytes prefix, const Bytes& text) {
    append(prefix, text);
    return prefix;
}

// The engine parameter targets: the example false-positive file and a file of the disparity-outlier
// writer, as they are and made hostile (no final newline, a long line, bytes above 0x7F, an embedded
// NUL); the false-positive blob of the example record; the disparity-outlier record on a recorded tile.
void writeEngineSeeds(const fs::path& out, const Bytes& tilePixels) {
    const fs::path example = fs::path(TQ_SOURCE_DIR) / "tools/tqdepth/examples/false_positive.ini";
    const Bytes fpText = fileBytes(example);
    const fs::path scratch = fs::temp_directory_path() / "tq_fuzz_seed_disp_outliers.ini";
    const DispOutliersFilterParams doRecord = smallDoRecord();
    writeConfigAsIni(doRecord, scratch.string().c_str());
    const Bytes doText = fileBytes(scratch);
    fs::remove(scratch);

    Bytes hostile = doText;
    while (!hostile.empty() && hostile.back() == '\n') hostile.pop_back();
    const std::string longLine = "\n[speckleFilterParams]\nmax_diff = " + std::string(3000, '7') + "\n";
    hostile.insert(hostile.begin(), longLine.begin(), longLine.end());
    const Bytes oddBytes = {'\n', '[', 0xC3, 0xA9, ']', '\n', 'k', 0xFF, '=', '1', 0, '2', '\n', 'n', '=', 0x80};
    hostile.insert(hostile.begin(), oddBytes.begin(), oddBytes.end());

    writeSeed(out / "ini_model", "false_positive", prefixed({0, 0, 16}, fpText));
    writeSeed(out / "ini_model", "disp_outliers", prefixed({0, 0, 8}, doText));
    writeSeed(out / "ini_model", "disp_outliers_hostile", prefixed({1, 1, 3}, hostile));
    writeSeed(out / "engine_ini_loader", "false_positive", prefixed({0}, fpText));
    writeSeed(out / "engine_ini_loader", "disp_outliers", prefixed({1}, doText));
    writeSeed(out / "engine_ini_loader", "disp_outliers_hostile", prefixed({1}, hostile));

    FalsePositiveFilterParams fpRecord{};
    if (load_fp_filter_params(example.string().c_str(), &fpRecord) == 0) {
        for (uint8_t rules : {1, 0}) {
            Bytes blob = {31, 0, 23, 0, rules};  // a 32 x 24 frame, then the blob: rule flag and record
            const auto* record = reinterpret_cast<const uint8_t*>(&fpRecord);
            blob.insert(blob.end(), record, record + sizeof fpRecord);
            writeSeed(out / "fp_blob", rules ? "example_rules_on" : "example_rules_off", blob);
        }
    }
    writeSeed(out / "disp_outliers_engine", "small_record", doEngineSeed(doRecord, tilePixels));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tq_fuzz_seeds <recorded depth directory> <corpus directory>\n";
        return 2;
    }
    const fs::path out = argv[2];
    // One frame of each recording, so the seeds stay few and small.
    std::vector<fs::path> frames;
    for (const auto& dir : fs::directory_iterator(argv[1])) {
        if (!dir.is_directory()) continue;
        std::vector<fs::path> pngs;
        for (const auto& f : fs::directory_iterator(dir.path())) {
            if (f.path().extension() == ".png") pngs.push_back(f.path());
        }
        std::sort(pngs.begin(), pngs.end());
        if (!pngs.empty()) frames.push_back(pngs.front());
    }
    std::sort(frames.begin(), frames.end());
    Bytes engineTile;
    for (const fs::path& frame : frames) {
        tqdepth::DepthImage image;
        try {
            image = tqdepth::readDepthImage(frame.string());
        } catch (const tqdepth::ImageError& e) {
            std::cerr << e.what() << "\n";
            continue;
        }
        const std::string stem = frame.parent_path().filename().string();
        for (TileSize t : kTiles) {
            if (image.width < t.width || image.height < t.height) continue;
            const std::vector<uint16_t> tile = tileOf(image, t);
            writeCodecSeeds(out, stem, tile, t);
            writeUnpackSeeds(out, stem, tile, t);
            writeImageSeeds(out, stem, tile, t);
        }
        if (engineTile.empty() && image.width >= kTiles[0].width && image.height >= kTiles[0].height) {
            engineTile = bytesOf(tileOf(image, kTiles[0]));
        }
        std::cout << "seeds from " << frame << "\n";
    }
    writeConfigSeeds(out);
    writeEngineSeeds(out, engineTile);
    return 0;
}
