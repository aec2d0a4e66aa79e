// The two plug-ins as a host sees them: loaded from the build tree, reached only through their exports
// and the context records those hand out.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/host_helpers.h"
#include "support/plugin_library.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

using DestroyFn = void (*)(tq_priv_filter_context*);
using ProcessFn = tq_frame_t* (*)(void*, const tq_frame_t*, tq_error**);
using SchemaFn = const char* (*)(void*, tq_error**);
using UpdateFn = void (*)(void*, size_t, const char**, tq_error**);
using SetDataFn = void (*)(void*, const void*, size_t, tq_error**);
using ResetFn = void (*)(void*, tq_error**);
using CreateErrorFn = void (*)(tq_error**, int, const char*, const char*, const char*, int);

struct Exports {
    explicit Exports(const PluginLibrary& lib)
        : count(lib.symbol<tq_plugin_get_filter_count_fn>("tq_get_filter_count")),
          name(lib.symbol<tq_plugin_get_filter_name_fn>("tq_get_filter_name")),
          create(lib.symbol<tq_plugin_create_filter_fn>("tq_create_filter")),
          commit(lib.symbol<tq_plugin_get_commit_hash_fn>("tq_get_commit_hash")),
          destroy(lib.symbol<DestroyFn>("tq_priv_filter_context_destroy")),
          process(lib.symbol<ProcessFn>("tq_priv_filter_process")),
          schema(lib.symbol<SchemaFn>("tq_priv_filter_get_config_schema")),
          update(lib.symbol<UpdateFn>("tq_priv_filter_update_config")),
          setData(lib.symbol<SetDataFn>("tq_priv_filter_set_config_data")),
          reset(lib.symbol<ResetFn>("tq_priv_filter_reset")),
          createError(lib.symbol<CreateErrorFn>("create_error")) {}

    // True only when all eleven entry points resolved, the same eleven names as kPluginInterface;
    // every test asserts this first because calling through a null member would crash the test
    // binary instead of failing it.
    bool complete() const {
        return count && name && create && commit && destroy && process && schema && update && setData && reset &&
               createError;
    }

    tq_plugin_get_filter_count_fn count;
    tq_plugin_get_filter_name_fn name;
    tq_plugin_create_filter_fn create;
    tq_plugin_get_commit_hash_fn commit;
    DestroyFn destroy;
    ProcessFn process;
    SchemaFn schema;
    UpdateFn update;
    SetDataFn setData;
    ResetFn reset;
    CreateErrorFn createError;
};

// A C++ class a plug-in exports whole: every symbol of the class may be exported (which constructor and
// destructor variants and static members appear is the compiler's choice), and the ones a caller needs
// must be.
struct ExportedClass {
    // Namespace of the class as it appears in the mangled name, e.g. "codec".
    std::string space;
    // Unqualified class name; together with space it forms the nested-name prefix that owns()
    // matches.
    std::string name;
    // Mangled symbols a caller links against; ExportExactlyTheirInterface requires each of them
    // among the library's defined dynamic symbols.
    std::set<std::string> required;

    // Claims a symbol when it starts with one of the Itanium prefixes followed by the
    // length-prefixed namespace and class, so member functions, const members, vtable, typeinfo
    // and typeinfo name all count as the class's.
    bool owns(const std::string& symbol) const {
        // Worked example: space "ini" and name "IniFile" give "3ini7IniFile", so
        // "_ZN3ini7IniFile6decodeERSi" and "_ZNK3ini7IniFile6encodeERSo" both match.
        const std::string mangled = std::to_string(space.size()) + space + std::to_string(name.size()) + name;
        // "_ZN" already covers template members such as
        // "_ZN5codec14MultiThreadRvlINS_14RvlCompressionEE…", because the template arguments
        // follow the class name.
        for (const char* prefix : {"_ZN", "_ZNK", "_ZTVN", "_ZTIN", "_ZTSN"}) {
            // rfind with position 0 only tests for a match at the very start, so this is a
            // starts-with check.
            if (symbol.rfind(prefix + mangled, 0) == 0) {
                return true;
            }
        }
        return false;
    }
};

// One plug-in under test: its library file, the commit string it reports, its registry in index
// order, the plain symbols it exports beyond the shared interface, and the classes whose symbols
// it may export freely.
struct PluginCase {
    const char* file;
    const char* commit;
    std::vector<std::string> names;
    // Symbols outside kPluginInterface that are still expected to appear; the
    // ExportExactlyTheirInterface test fails on anything exported that is neither listed here, in
    // the interface, nor owned by a class.
    std::set<std::string> extraExports;
    std::vector<ExportedClass> classes;
};

// The table is a function-local static, built once on first use and shared by every test that
// iterates the plug-ins.
const std::vector<PluginCase>& plugins() {
    static const std::vector<PluginCase> cases = {
        {"librefine.so",
         "2c5853b",
         {"DisparityTransform", "HoleFillingFilter", "NoiseRemovalFilter", "SpatialAdvancedFilter", "TemporalFilter",
          "DepthResize", "EdgeNoiseRemovalFilter", "HardwareD2DCorrectionFilter", "OpenNIDisparityTransform",
          "SpatialFastFilter", "SpatialModerateFilter", "FalsePositiveFilter", "LutNoiseRemovalFilter",
          "MgcNoiseRemovalFilter", "DispOutliersFilter"},
         {"depth_api_temporal_filter", "depth_api_spatial_filter_origin", "depth_api_spatial_filter_origin_lut",
          "depth_api_spatial_filter_origin_lut2", "depth_api_spatial_filter_origin_lut3", "depth_api_spatial_filter",
          "fast_abs", "depth_api_average_filter", "depth_api_medianSmooth3x3", "depth_api_medianSmooth5x5",
          "depth_api_softfilter", "Softfilter_new", "downSample", "upSample_new", "softfilterOpt",
          "Depth_MaxSpeckleSize_1280x960", "Depth_MaxSpeckleSize_640x480", "Depth_MaxSpeckleSize_320x240",
          "Depth_MaxSpeckleSize_160x120", "Depth_MaxDiff", "depth_api_hole_filling_filter",
          "depth_api_horizontal_margin_filter", "depth_api_margin_filter", "depth_api_init_margin_chamfer",
          "depth_api_margin_filter_with_chamfer", "do_filter_init", "do_filter_deinit", "do_filter_impl",
          "SpeckleFilter_farnoise", "findDubiousAndIsolatedDomain", "findNearDubiousAndIsolatedDomain",
          "replenishIsolatedDomain", "replenishNearIsolatedDomain", "genFilteredImage_farnoise", "load_do_filter_params",
          "writeConfigAsIni",
          // the INI model's presence checks
          "_Z16check_de_sectionRN3ini7IniFileEPKcPcm", "_Z14check_de_fieldN3ini7IniFileEPKcS2_Pcm",
          // the false-positive engine and its stages
          "fp_filter_init", "fp_filter_deinit", "fp_filter_Impl", "load_fp_filter_params", "ParseIntArrayToFixedArray",
          "_Z23segmentContinuousPixelsPtPK20EdgeBleedNoiseParamsii",
          "_Z16rotateDepthImagePtS_iPiS0_",
          "_Z13SpeckleFilterPtPvPK25FalsePositiveFilterParamsPiS4_S4_RSt6vectorI15DomainCharacterSaIS6_EEiiPKtiSB_i",
          "_Z19confirmRepeatDomainPKtPKiPiRKSt6vectorI15DomainCharacterSaIS5_EES2_PK27PatternAmbiguityNoiseParamsii",
          "_Z16genFilteredImagePtPKiS1_ii"},
         // the INI model of the engine parameter files
         {{"ini", "IniFile",
           {"_ZN3ini7IniFileC1Ecc", "_ZN3ini7IniFileC1ERKS0_", "_ZN3ini7IniFileC1ERSicc", "_ZN3ini7IniFileD1Ev",
            "_ZN3ini7IniFile6decodeERSi", "_ZNK3ini7IniFile6encodeERSo"}},
          {"ini", "IniField",
           {"_ZNK3ini8IniField8asUInt16Ev", "_ZNK3ini8IniField7asUInt8Ev", "_ZNK3ini8IniField7asFloatEv",
            "_ZNK3ini8IniField6asBoolEv"}}}},
        {"libcodecfilter.so",
         "b9a35f4",
         {"LarchDecompress", "FrameUnpacker", "FirPixelOffsetFix", "ConfidenceEstimator", "AlderFrameUnpacker"},
         {},
         // The exported classes: what a caller that builds one, drives it and deletes it links against.
         {{"codec", "LarchDepthCorrection",
           {"_ZN5codec20LarchDepthCorrectionC1Ev", "_ZN5codec20LarchDepthCorrectionD1Ev",
            "_ZN5codec20LarchDepthCorrectionD0Ev", "_ZTVN5codec20LarchDepthCorrectionE",
            "_ZTIN5codec20LarchDepthCorrectionE",
            "_ZN5codec20LarchDepthCorrection14filter_processEPK8tq_framePP8tq_error",
            "_ZN5codec20LarchDepthCorrection18depth_dither_wvga2EPKtPtjji",
            "_ZN5codec20LarchDepthCorrection12reset_filterEPP8tq_error"}},
          {"codec", "CompressionFilter",
           {"_ZN5codec17CompressionFilterC1Ev", "_ZN5codec17CompressionFilterD1Ev",
            "_ZN5codec17CompressionFilterD0Ev", "_ZTVN5codec17CompressionFilterE", "_ZTIN5codec17CompressionFilterE",
            "_ZN5codec17CompressionFilter14filter_processEPK8tq_framePP8tq_error",
            "_ZN5codec17CompressionFilter16setupCompressionEiii8TQFormat",
            "_ZN5codec17CompressionFilter14compressBufferEPKhiPhi"}},
          {"codec", "DecompressionFilter",
           {"_ZN5codec19DecompressionFilterC1Ev", "_ZN5codec19DecompressionFilterD1Ev",
            "_ZN5codec19DecompressionFilterD0Ev", "_ZTVN5codec19DecompressionFilterE",
            "_ZTIN5codec19DecompressionFilterE",
            "_ZN5codec19DecompressionFilter14filter_processEPK8tq_framePP8tq_error",
            "_ZN5codec19DecompressionFilter16setupCompressionEiii8TQFormat",
            "_ZN5codec19DecompressionFilter16decompressBufferEPKhiPhi"}},
          // The RVL codec family: a caller codes buffers with these without frames.
          {"codec", "ICompression", {"_ZTIN5codec12ICompressionE"}},
          {"codec", "RvlStreamCoder",
           {"_ZTVN5codec14RvlStreamCoderE", "_ZTIN5codec14RvlStreamCoderE",
            "_ZN5codec14RvlStreamCoder16decompressBufferEPKhiPhi",
            "_ZN5codec14RvlStreamCoder15mcompressBufferEPKhiPhiRi",
            "_ZN5codec14RvlStreamCoder17mdecompressBufferEPKhiiPhiRi",
            "_ZN5codec14RvlStreamCoder17maxCompressedSizeEm"}},
          {"codec", "RvlCompression", {"_ZTVN5codec14RvlCompressionE", "_ZTIN5codec14RvlCompressionE"}},
          {"codec", "TCRvlCompression", {"_ZTVN5codec16TCRvlCompressionE", "_ZTIN5codec16TCRvlCompressionE"}},
          {"codec", "MultiThreadRvl",
           {"_ZN5codec14MultiThreadRvlINS_14RvlCompressionEE14compressBufferEPKhiPhi",
            "_ZN5codec14MultiThreadRvlINS_14RvlCompressionEE16decompressBufferEPKhiPhi",
            "_ZN5codec14MultiThreadRvlINS_14RvlCompressionEE11ReadInfo_LEEPKh",
            "_ZNK5codec14MultiThreadRvlINS_14RvlCompressionEE12WriteInfo_LEEPh",
            "_ZN5codec14MultiThreadRvlINS_16TCRvlCompressionEE14compressBufferEPKhiPhi",
            "_ZN5codec14MultiThreadRvlINS_16TCRvlCompressionEE16decompressBufferEPKhiPhi",
            "_ZNK5codec14MultiThreadRvlINS_16TCRvlCompressionEE13maxPacketSizeEv"}},
          {"codec", "MTRvlCompression",
           {"_ZN5codec16MTRvlCompressionC1Eiii", "_ZTVN5codec16MTRvlCompressionE", "_ZTIN5codec16MTRvlCompressionE"}},
          {"codec", "MTTCRvlCompression",
           {"_ZN5codec18MTTCRvlCompressionC1Eiii", "_ZTVN5codec18MTTCRvlCompressionE",
            "_ZTIN5codec18MTTCRvlCompressionE"}},
          {"codec", "RvlNeonCompression",
           {"_ZN5codec18RvlNeonCompressionC1Eiii", "_ZN5codec18RvlNeonCompression16decompressBufferEPKhiPhi",
            "_ZN5codec18RvlNeonCompression14compressBufferEPKhiPhi",
            "_ZN5codec18RvlNeonCompression10crc8_maximEPKht"}}}},
    };
    // The order of names matters: ListTheirRegistryInIndexOrder compares index i of the registry
    // with element i here.
    return cases;
}

// Entry points every plug-in must export and, apart from tq_create_filter, the host library must
// not.
const std::set<std::string> kPluginInterface = {"tq_get_filter_count",
                                                "tq_get_filter_name",
                                                "tq_create_filter",
                                                "tq_priv_filter_context_destroy",
                                                "tq_priv_filter_get_config_schema",
                                                "tq_priv_filter_update_config",
                                                "tq_priv_filter_set_config_data",
                                                "tq_priv_filter_process",
                                                "tq_priv_filter_reset",
                                                "tq_get_commit_hash",
                                                "create_error"};

TEST(PluginExports, ListTheirRegistryInIndexOrder) {
    for (const PluginCase& plugin : plugins()) {
        SCOPED_TRACE(plugin.file);
        PluginLibrary lib(plugin.file);
        // dlerror() reports why loading failed, which names the missing file or unresolved symbol
        // in the failure message.
        ASSERT_TRUE(lib.loaded()) << dlerror();
        Exports x(lib);
        ASSERT_TRUE(x.complete());
        // The count must match exactly, so the loop below covers every registry row and nothing
        // past it.
        ASSERT_EQ(x.count(), plugin.names.size());
        for (size_t i = 0; i < plugin.names.size(); ++i) {
            EXPECT_EQ(x.name(i), plugin.names[i]) << "index " << i;
        }
        // One past the last valid index and SIZE_MAX both land outside the registry, and the name
        // export answers them with the fixed "UnknownFilter" rather than null.
        EXPECT_STREQ(x.name(plugin.names.size()), "UnknownFilter");
        EXPECT_STREQ(x.name(SIZE_MAX), "UnknownFilter");
        // The commit export must return the commit string recorded for this plug-in in the table.
        EXPECT_STREQ(x.commit(), plugin.commit);
    }
}

TEST(PluginExports, CreateFilterFillsEverySlotForValidIndicesOnly) {
    for (const PluginCase& plugin : plugins()) {
        SCOPED_TRACE(plugin.file);
        PluginLibrary lib(plugin.file);
        Exports x(lib);
        ASSERT_TRUE(x.complete());
        // Out-of-range indices, including the one-past-the-end index and SIZE_MAX, must yield no
        // context at all.
        EXPECT_EQ(x.create(plugin.names.size()), nullptr);
        EXPECT_EQ(x.create(SIZE_MAX), nullptr);
        for (size_t i = 0; i < plugin.names.size(); ++i) {
            tq_priv_filter_context* ctx = x.create(i);
            ASSERT_NE(ctx, nullptr) << "index " << i;
            // Every slot of a created context must point at the library's own exported forwarder,
            // so a host calling through the record reaches the same code as calling the export by
            // name.
            EXPECT_EQ(ctx->destroy, x.destroy);
            EXPECT_NE(ctx->filter, nullptr);
            EXPECT_EQ(ctx->reset, x.reset);
            EXPECT_EQ(ctx->get_config_schema, x.schema);
            EXPECT_EQ(ctx->update_config, x.update);
            EXPECT_EQ(ctx->set_config_data, x.setData);
            EXPECT_EQ(ctx->process, x.process);
            // The context is released through its own destroy slot, the same route a host takes.
            ctx->destroy(ctx);
        }
    }
}

TEST(PluginExports, ForwardersIgnoreANullHandleAndLeaveTheSlotAlone) {
    PluginLibrary lib("librefine.so");
    Exports x(lib);
    ASSERT_TRUE(x.complete());
    // A 4x2 depth frame needs eight pixels; all are 1000, the value itself is irrelevant because
    // no filter handle is given.
    FramePtr frame = makeDepthFrame(4, 2, std::vector<uint16_t>(8, 1000));
    ASSERT_TRUE(frame);

    // A default ErrorSlot starts empty, and the forwarders below must leave it empty when the
    // handle is null.
    ErrorSlot empty;
    EXPECT_EQ(x.process(nullptr, frame.get(), &empty), nullptr);
    EXPECT_EQ(x.schema(nullptr, &empty), nullptr);
    const char* argv[] = {"0.5", "0.5"};
    x.update(nullptr, 2, argv, &empty);
    // sizeof argv is the byte size of the pointer array, passed only as a non-zero length; with a
    // null handle the data is never read.
    x.setData(nullptr, argv, sizeof argv, &empty);
    x.reset(nullptr, &empty);
    EXPECT_FALSE(empty);

    // A slot that already holds a record keeps exactly that record.
    tq_error* held = tq_create_error(1, "held", "f", "a", 4);
    // slot is a raw copy of held, so the check below can tell whether the forwarder overwrote or
    // freed the record it found.
    tq_error* slot = held;
    EXPECT_EQ(x.process(nullptr, frame.get(), &slot), nullptr);
    EXPECT_EQ(slot, held);
    // The record was never handed over, so the test frees it itself.
    tq_delete_error(held);

    // Destroying a null context must return without touching anything.
    x.destroy(nullptr);
}

TEST(PluginExports, TwoContextsOfOneIndexKeepSeparateState) {
    PluginLibrary lib("librefine.so");
    Exports x(lib);
    ASSERT_TRUE(x.complete());
    // Index 4 of the librefine registry is "TemporalFilter" (0 DisparityTransform, 1
    // HoleFillingFilter, 2 NoiseRemovalFilter, 3 SpatialAdvancedFilter).
    const size_t temporal = 4;
    tq_priv_filter_context* a = x.create(temporal);
    tq_priv_filter_context* b = x.create(temporal);
    ASSERT_TRUE(a && b);

    ErrorSlot error;
    const char* fullWeight[] = {"0.1", "1"};
    // Only context a is reconfigured; b keeps its defaults, which is what makes their second
    // outputs differ if state is separate.
    a->update_config(a->filter, 2, fullWeight, &error);
    ASSERT_FALSE(error) << error.message();

    FramePtr first = makeDepthFrame(2, 1, {1000, 1000});
    FramePtr second = makeDepthFrame(2, 1, {1050, 1050});
    // Both contexts first see the 1000 frame, so each holds the same history before the second
    // frame arrives.
    for (tq_priv_filter_context* ctx : {a, b}) {
        FramePtr out(ctx->process(ctx->filter, first.get(), &error));
        ASSERT_TRUE(out) << error.message();
    }
    FramePtr outA(a->process(a->filter, second.get(), &error));
    FramePtr outB(b->process(b->filter, second.get(), &error));
    ASSERT_TRUE(outA && outB) << error.message();
    EXPECT_EQ(pixelsOf(outA.get()), (std::vector<uint16_t>{1050, 1050}));  // weight 1: the current frame
    // With weight 0.4 the blend is 0.4 × 1050 + 0.6 × 1000 = 420 + 600 = 1020; if b shared a's
    // state it would report 1050 instead.
    EXPECT_EQ(pixelsOf(outB.get()), (std::vector<uint16_t>{1020, 1020}));  // default weight 0.4
    a->destroy(a);
    b->destroy(b);
}

TEST(PluginExports, FirstCallsFromTwoThreadsShareOneRegistry) {
    PluginLibrary lib("libcodecfilter.so");
    Exports x(lib);
    ASSERT_TRUE(x.complete());
    const char* seen[2] = {nullptr, nullptr};
    // Both threads make their first name lookup at about the same time; each stores the returned
    // pointer, not a copy of the text.
    std::thread t1([&] { seen[0] = x.name(0); });
    std::thread t2([&] { seen[1] = x.name(0); });
    t1.join();
    t2.join();
    // Names live in the registry, so one registry means one storage for the name.
    EXPECT_STREQ(seen[0], "LarchDecompress");
    // Equal pointers prove both threads read the same registry storage instead of each building
    // its own.
    EXPECT_EQ(seen[0], seen[1]);
}

// Lists the defined dynamic symbols of a shared library by running nm; an empty set means nm could
// not be run or printed nothing usable.
std::set<std::string> dynamicSymbols(const std::string& path) {
    std::set<std::string> names;
    // The path is single-quoted for the shell and nm's stderr is discarded, so a failure shows up
    // only as an empty result.
    const std::string command = "nm -D --defined-only '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char address[64], kind[8], name[400];
        // Defined symbols print as address, type letter and name; lines that do not yield all
        // three fields are skipped, and the widths leave room for each buffer's terminating NUL.
        if (std::sscanf(line, "%63s %7s %399s", address, kind, name) == 3) {
            names.insert(name);
        }
    }
    pclose(pipe);
    return names;
}

TEST(PluginExports, ExportExactlyTheirInterface) {
    for (const PluginCase& plugin : plugins()) {
        SCOPED_TRACE(plugin.file);
        // The libraries are read from TQ_PLUGIN_DIR, where the build places them.
        const std::string path = std::string(TQ_PLUGIN_DIR) + "/" + plugin.file;
        std::set<std::string> expected = kPluginInterface;
        expected.insert(plugin.extraExports.begin(), plugin.extraExports.end());
        const std::set<std::string> all = dynamicSymbols(path);
        // An empty set would make the equality below compare against nothing, so it is treated as
        // a failure to read the library rather than as a result.
        ASSERT_FALSE(all.empty()) << "nm could not read " << path;
        std::set<std::string> actual;
        // Symbols owned by an exported class are set aside, since which constructor, destructor
        // and static-member variants appear depends on the compiler.
        for (const std::string& symbol : all) {
            bool ofAClass = false;
            for (const ExportedClass& exported : plugin.classes) {
                ofAClass = ofAClass || exported.owns(symbol);
            }
            if (!ofAClass) {
                actual.insert(symbol);
            }
        }
        // What remains must match the interface plus the plug-in's extra exports exactly, in both
        // directions: nothing missing and nothing additional.
        EXPECT_EQ(actual, expected);
        for (const ExportedClass& exported : plugin.classes) {
            for (const std::string& symbol : exported.required) {
                // A set holds each name at most once, so a count of 1 means the required symbol is
                // exported.
                EXPECT_EQ(all.count(symbol), 1u) << exported.name << " lacks " << symbol;
            }
        }
    }
}

TEST(PluginExports, HostExportsOnlyItsInterfaceAndNoneOfThePluginEntryPoints) {
    // The host library sits one directory above the plug-in directory.
    const std::set<std::string> host = dynamicSymbols(std::string(TQ_PLUGIN_DIR) + "/../libTequraSDK.so");
    ASSERT_FALSE(host.empty());
    for (const std::string& name : host) {
        // Every symbol the host exports must start with "tq_", which already keeps create_error
        // out of it.
        EXPECT_EQ(name.rfind("tq_", 0), 0u) << name;
    }
    // The host's tq_create_filter takes a name; the plug-ins' takes an index. Every other plug-in entry
    // point must stay out of the host, so a caller can never reach the wrong one.
    for (const std::string& name : kPluginInterface) {
        // Only tq_create_filter is shared by name between host and plug-ins, with different
        // parameters on each side.
        if (name != "tq_create_filter") {
            EXPECT_EQ(host.count(name), 0u) << name;
        }
    }
}

TEST(PluginExports, BothPluginsLoadSideBySideWithGlobalSymbols) {
    // RTLD_GLOBAL puts both libraries' symbols in the global scope, where their identical export
    // names could clash with each other and with the host's.
    PluginLibrary refine("librefine.so", RTLD_NOW | RTLD_GLOBAL);
    PluginLibrary codec("libcodecfilter.so", RTLD_NOW | RTLD_GLOBAL);
    ASSERT_TRUE(refine.loaded() && codec.loaded()) << dlerror();
    Exports r(refine);
    Exports c(codec);
    ASSERT_TRUE(r.complete() && c.complete());
    // Each plug-in answers from its own registry although both export the same names.
    EXPECT_EQ(r.count(), 15u);
    EXPECT_EQ(c.count(), 5u);
    EXPECT_STREQ(r.name(0), "DisparityTransform");
    EXPECT_STREQ(c.name(0), "LarchDecompress");

    // The host's own tq_create_filter (by name) is still the one the caller reaches.
    FilterPtr filter = createFilter("TemporalFilter");
    ASSERT_TRUE(filter);
    ErrorSlot error;
    EXPECT_STREQ(tq_filter_get_name(filter.get(), &error), "TemporalFilter");
}

TEST(CreateError, WritesTheRecordAndReplacesAnEarlierOneWithoutLeaking) {
    for (const PluginCase& plugin : plugins()) {
        SCOPED_TRACE(plugin.file);
        PluginLibrary lib(plugin.file);
        Exports x(lib);
        ASSERT_TRUE(x.complete());
        ErrorSlot slot;
        // The first call fills the empty slot; the second must replace that record, so the checks
        // below see only the second call's values.
        x.createError(&slot, 1, "first", "update_filter_config", "argc", 4);
        x.createError(&slot, 1, "params out of range", "update_filter_config", "weight", 4);
        EXPECT_EQ(slot.message(), "params out of range");
        EXPECT_EQ(slot.function(), "update_filter_config");
        EXPECT_EQ(slot.args(), "weight");
        EXPECT_EQ(slot.type(), 4);
        // The status passed as 1 must come back through the host's own accessor, showing the
        // plug-in's record is one the host can read.
        EXPECT_EQ(tq_error_get_status(slot.get()), 1);
        // A null slot leaves the record nowhere to go, and the call must return without crashing.
        x.createError(nullptr, 1, "nowhere to go", "f", "a", 0);
    }
}

}  // namespace
