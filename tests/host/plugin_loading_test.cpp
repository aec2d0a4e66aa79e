// Loading plug-ins: by path, once per file, refusing libraries that are not plug-ins, and the
// start-up loading of the plug-ins beside the host library.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fake_plugin_access.h"
#include "host_test_support.h"

namespace {

namespace fs = std::filesystem;
using host_test::ErrorSlot;
using host_test::expect_error;
using host_test::expect_no_error;
using host_test::FakePlugin;
using host_test::FilterPtr;

// Collects the paths the host reports for its loaded plug-ins, in the host's order, with no error
// slot. Tests take it before and after a step, so any added, dropped or reordered entry shows up
// as a difference.
std::vector<std::string> plugin_paths() {
    std::vector<std::string> paths;
    const uint32_t count = tq_get_plugin_count(nullptr);
    for (uint32_t i = 0; i < count; ++i) paths.push_back(tq_get_plugin_path(i, nullptr));
    return paths;
}

// Gives the canonical absolute form of a path through realpath, or an empty string when it cannot
// be resolved. The first test expects the host to list the fake plug-in exactly once in this form.
std::string resolved(const char* path) {
    char buffer[PATH_MAX];
    return realpath(path, buffer) ? buffer : "";
}

// After the fake plug-in is loaded, loading it again by its own path or by a second spelling of
// the same file must report no error. It must also leave the plug-in list exactly as it was, so
// the host tells files apart by what they are, not by how their paths are written.
TEST(PluginLoading, LoadingTheSameFileAgainChangesNothing) {
    FakePlugin::load();
    const std::vector<std::string> before = plugin_paths();
    EXPECT_EQ(std::count(before.begin(), before.end(), resolved(TQ_FAKE_PLUGIN)), 1);

    const fs::path plugin(TQ_FAKE_PLUGIN);
    // Inserts a "." component, so "dir/libx.so" becomes "dir/./libx.so": a different string naming
    // the same file.
    const std::string other_spelling = (plugin.parent_path() / "." / plugin.filename()).string();
    for (const std::string& path : {std::string(TQ_FAKE_PLUGIN), other_spelling}) {
        SCOPED_TRACE(path);
        ErrorSlot error;
        tq_load_plugin(path.c_str(), error.out());
        expect_no_error(error);
        EXPECT_EQ(plugin_paths(), before);
    }
}

// Each refusal must name tq_load_plugin and its "path" argument. A library without the plug-in
// entry points and a null path give an invalid-value error; a missing file and this source file,
// which exists but is no shared library, give an I/O error.
TEST(PluginLoading, LibrariesThatAreNotPluginsAreRefused) {
    const std::vector<std::string> before = plugin_paths();
    struct Case {
        const char* name;
        const char* path;
        int exception_type;
    };
    const Case cases[] = {
        {"exports only a filter count", TQ_NOT_A_PLUGIN, TQ_EXCEPTION_TYPE_INVALID_VALUE},
        {"no such file", "/nonexistent/libnothing.so", TQ_EXCEPTION_TYPE_IO},
        {"not a library", __FILE__, TQ_EXCEPTION_TYPE_IO},
        {"null path", nullptr, TQ_EXCEPTION_TYPE_INVALID_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorSlot error;
        tq_load_plugin(c.path, error.out());
        expect_error(error, "tq_load_plugin", "path", c.exception_type);
    }
    // None of the four refusals may have added an entry.
    EXPECT_EQ(plugin_paths(), before);
    // Refused libraries are closed again.
    EXPECT_EQ(dlopen(TQ_NOT_A_PLUGIN, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// Both fake plug-ins offer "FakeTunable", and the one loaded first keeps it, so creating it yields
// the schema starting "gain,". "FakeOnlyInB", offered by the second plug-in alone, is still added
// and has no schema.
TEST(PluginLoading, TheFirstLoadedPluginWinsAName) {
    FakePlugin::load();
    ErrorSlot error;
    tq_load_plugin(TQ_FAKE_PLUGIN_B, error.out());
    expect_no_error(error);

    // One slot serves both creations and is checked once after them.
    FilterPtr tunable(tq_create_filter("FakeTunable", error.out()));
    FilterPtr only_in_b(tq_create_filter("FakeOnlyInB", error.out()));
    expect_no_error(error);
    ASSERT_TRUE(tunable);
    ASSERT_TRUE(only_in_b);
    EXPECT_EQ(std::string(tq_filter_get_config_schema(tunable.get(), nullptr)).substr(0, 5), "gain,");
    EXPECT_EQ(tq_filter_get_config_schema(only_in_b.get(), nullptr), nullptr);
}

// A private copy of the host library in a fresh directory, with a plugins/ directory beside it.
// Loaded with local symbols, the copy has its own plug-in list, so its start-up loading can be watched.
class HostCopy {
public:
    // Every file is put in place before the copy is opened, so the copy's plug-in loading finds
    // the full directory. The pattern is a local array because mkdtemp rewrites its trailing X's
    // in place.
    HostCopy() {
        char pattern[] = "/tmp/tq_host_test_XXXXXX";
        directory_ = mkdtemp(pattern);
        const fs::path plugins = directory_ / "plugins";
        fs::create_directory(plugins);
        fs::copy_file(TQ_HOST_LIBRARY, directory_ / "libTequraSDK.so");
        // Sorted by name, b's copy comes first and so wins the name both offer.
        fs::copy_file(TQ_FAKE_PLUGIN_B, plugins / "liba_second.so");
        fs::copy_file(TQ_FAKE_PLUGIN, plugins / "libb_first.so");
        // Not plug-ins, or not named like libraries: skipped without a word.
        fs::copy_file(TQ_NOT_A_PLUGIN, plugins / "libc_not_a_plugin.so");
        fs::copy_file(TQ_FAKE_PLUGIN, plugins / "libd_versioned.so.1");
        fs::copy_file(TQ_FAKE_PLUGIN, plugins / "fake.so");
        fs::create_directory(plugins / "libe_directory.so");

        // RTLD_NOW resolves every symbol at open, so a copy that cannot be resolved fails here.
        // loaded() then reports it, and dlerror gives the reason in the tests.
        library_ = dlopen((directory_ / "libTequraSDK.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    // The error_code overload swallows failures, so removing the tree cannot throw out of the
    // destructor.
    ~HostCopy() {
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }

    bool loaded() const { return library_ != nullptr; }
    fs::path plugins() const { return directory_ / "plugins"; }

    // Looks the symbol up in this copy only. The caller's pointer type must match the exported
    // signature, and a missing symbol gives null.
    template <class F>
    F function(const char* name) const {
        return reinterpret_cast<F>(dlsym(library_, name));
    }

    uint32_t filter_count() const {
        return function<uint32_t (*)(tq_error**)>("tq_get_registered_filter_count")(nullptr);
    }

private:
    fs::path directory_;
    void* library_ = nullptr;
};

// Ten names in registration order: the built-ins, then each plug-in's offers in load order.
// Duplicates are kept, so FakeTunable and FrameFlip each appear twice.
const std::vector<std::string> kNamesBesideCopy = {
    "FrameMirror", "FrameFlip",     "FrameRotate",                                // the host's own
    "FakeTunable", "FakeOnlyInB",                                                 // liba_second.so
    "FakeTunable", "FakeOddSchema", "FakeNoSchema", "FakeNoCreate", "FrameFlip",  // libb_first.so
};

// Of the six entries in plugins/, only two are taken as plug-ins, and they load in name order.
// FakeTunable now resolves to the copy of the second build, whose schema starts "strength,": the
// winner follows load order, not which build it is.
TEST(PluginLoading, PluginsBesideTheHostAreLoadedInNameOrder) {
    HostCopy host;
    ASSERT_TRUE(host.loaded()) << dlerror();
    ASSERT_EQ(host.filter_count(), kNamesBesideCopy.size());
    auto name = host.function<const char* (*)(uint32_t, tq_error**)>("tq_get_registered_filter_name");
    for (uint32_t i = 0; i < kNamesBesideCopy.size(); ++i) EXPECT_EQ(name(i, nullptr), kNamesBesideCopy[i]) << i;

    auto plugin_count = host.function<uint32_t (*)(tq_error**)>("tq_get_plugin_count");
    auto plugin_path = host.function<const char* (*)(uint32_t, tq_error**)>("tq_get_plugin_path");
    ASSERT_EQ(plugin_count(nullptr), 2u);
    EXPECT_EQ(fs::path(plugin_path(0, nullptr)).filename(), "liba_second.so");
    EXPECT_EQ(fs::path(plugin_path(1, nullptr)).filename(), "libb_first.so");

    auto create = host.function<tq_filter_t* (*)(const char*, tq_error**)>("tq_create_filter");
    auto schema = host.function<const char* (*)(const tq_filter_t*, tq_error**)>("tq_filter_get_config_schema");
    auto destroy = host.function<void (*)(tq_filter_t*, tq_error**)>("tq_delete_filter");
    tq_filter_t* tunable = create("FakeTunable", nullptr);
    ASSERT_NE(tunable, nullptr);
    EXPECT_EQ(std::string(schema(tunable, nullptr)).substr(0, 9), "strength,");
    destroy(tunable, nullptr);
}

// Each thread spins until both have arrived, then makes its first call at nearly the same moment.
// Both must see all ten names, and the copy must hold two plug-ins, not four.
TEST(PluginLoading, FirstUseFromTwoThreadsLoadsOnce) {
    HostCopy host;
    ASSERT_TRUE(host.loaded()) << dlerror();
    std::atomic<int> waiting{2};
    uint32_t counts[2] = {0, 0};
    auto first_use = [&](uint32_t* out) {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {
        }
        *out = host.filter_count();
    };
    std::thread one(first_use, &counts[0]);
    std::thread two(first_use, &counts[1]);
    one.join();
    two.join();
    EXPECT_EQ(counts[0], kNamesBesideCopy.size());
    EXPECT_EQ(counts[1], kNamesBesideCopy.size());
    EXPECT_EQ(host.function<uint32_t (*)(tq_error**)>("tq_get_plugin_count")(nullptr), 2u);
}

}  // namespace
