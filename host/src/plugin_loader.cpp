// Loading filter plug-ins and driving their filters through the context record.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "error_record.h"
#include "guarded.h"
#include "plugin_registry.h"
#include "tequra/plugin.h"

namespace tequra_host {
namespace {

// A registry that reports more filters than this is broken, not large.
constexpr uint64_t kMaxFiltersPerPlugin = 1u << 16;

struct Plugin {
    std::string path;  // resolved, so one file is loaded once whatever path names it
    tq_plugin_get_filter_count_fn get_filter_count = nullptr;
    tq_plugin_get_filter_name_fn get_filter_name = nullptr;
    tq_plugin_create_filter_fn create_filter = nullptr;
    std::string commit_hash;
    // Names read once at load: a plug-in's registry never changes while it is loaded.
    std::vector<std::string> filter_names;
};

// The error a plug-in slot leaves in the slot the host passes; it never goes astray.
class SlotError {
public:
    SlotError() = default;
    SlotError(const SlotError&) = delete;
    SlotError& operator=(const SlotError&) = delete;
    ~SlotError() { delete from_handle(record_); }
    tq_error** slot() { return &record_; }
    void raise_if_set() {
        if (record_) throw ForeignError(std::exchange(record_, nullptr));
    }

private:
    tq_error* record_ = nullptr;
};

class PluginFilter : public FilterImpl {
public:
    explicit PluginFilter(tq_priv_filter_context* context) : context_(context) {}
    PluginFilter(const PluginFilter&) = delete;
    PluginFilter& operator=(const PluginFilter&) = delete;
    ~PluginFilter() override {
        if (context_->destroy) context_->destroy(context_);
    }

    const char* schema() override {
        if (!context_->get_config_schema) return nullptr;
        SlotError error;
        const char* text = context_->get_config_schema(context_->filter, error.slot());
        error.raise_if_set();
        return text;
    }

    void reset() override {
        if (!context_->reset) return;
        SlotError error;
        context_->reset(context_->filter, error.slot());
        error.raise_if_set();
    }

    void update_config(size_t argc, const char** argv) override {
        if (!context_->update_config) fail_unsupported("filter", "the filter takes no configuration values");
        SlotError error;
        context_->update_config(context_->filter, argc, argv, error.slot());
        error.raise_if_set();
    }

    void set_config_data(const void* data, size_t size) override {
        if (!context_->set_config_data) return;  // a filter without binary configuration ignores it
        SlotError error;
        context_->set_config_data(context_->filter, data, size, error.slot());
        error.raise_if_set();
    }

    Ref<Frame> process(const Frame& frame) override {
        if (!context_->process) fail_unsupported("filter", "the filter cannot process frames");
        SlotError error;
        tq_frame_t* out = context_->process(context_->filter, to_handle(const_cast<Frame*>(&frame)), error.slot());
        // Owned from here on: a frame that came back together with an error is released on the throw.
        Ref<Frame> result = Ref<Frame>::adopt(from_handle(out));
        error.raise_if_set();
        return result;
    }

private:
    tq_priv_filter_context* context_;
};

class Registry {
public:
    void load(const std::string& path) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        load_locked(path);
    }

    // Locks and makes sure the libraries beside the host are loaded.
    std::unique_lock<std::recursive_mutex> ready() {
        std::unique_lock<std::recursive_mutex> lock(mutex_);
        if (!scanned_) {
            // Set first: a plug-in whose start-up code asks the host for filters must not start a
            // second scan.
            scanned_ = true;
            load_directory_beside_host();
        }
        return lock;
    }

    const std::deque<Plugin>& plugins() const { return plugins_; }

private:
    void load_locked(const std::string& path) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr)
            throw HostFailure("cannot find the plug-in library " + path, "path", TQ_EXCEPTION_TYPE_IO);
        for (const Plugin& plugin : plugins_) {
            if (plugin.path == resolved) return;
        }

        void* handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* reason = dlerror();
            throw HostFailure(std::string("cannot load the plug-in library: ") + (reason ? reason : path), "path",
                              TQ_EXCEPTION_TYPE_IO);
        }
        try {
            plugins_.push_back(describe(handle, resolved));
        } catch (...) {
            // Nothing of the library has been kept, so it can go.
            dlclose(handle);
            throw;
        }
        // Loaded plug-ins stay loaded: their functions may sit in any filter or record still alive.
    }

    // A symbol the library itself defines. dlsym also searches the library's dependencies, and the
    // host is one of them: its own tq_create_filter(name, error) must never pass for a plug-in's.
    static void* own_symbol(void* handle, const char* name, const char* resolved) {
        void* symbol = dlsym(handle, name);
        Dl_info info{};
        if (symbol == nullptr || dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return nullptr;
        char defined_in[PATH_MAX];
        if (realpath(info.dli_fname, defined_in) == nullptr || std::strcmp(defined_in, resolved) != 0) return nullptr;
        return symbol;
    }

    static Plugin describe(void* handle, const char* resolved) {
        Plugin plugin;
        plugin.path = resolved;
        plugin.get_filter_count =
            reinterpret_cast<tq_plugin_get_filter_count_fn>(own_symbol(handle, "tq_get_filter_count", resolved));
        plugin.get_filter_name =
            reinterpret_cast<tq_plugin_get_filter_name_fn>(own_symbol(handle, "tq_get_filter_name", resolved));
        plugin.create_filter =
            reinterpret_cast<tq_plugin_create_filter_fn>(own_symbol(handle, "tq_create_filter", resolved));
        if (!plugin.get_filter_count || !plugin.get_filter_name || !plugin.create_filter) {
            throw HostFailure(std::string("not a filter plug-in (tq_get_filter_count, tq_get_filter_name or "
                                          "tq_create_filter missing): ") +
                                  resolved,
                              "path", TQ_EXCEPTION_TYPE_INVALID_VALUE);
        }
        if (auto hash =
                reinterpret_cast<tq_plugin_get_commit_hash_fn>(own_symbol(handle, "tq_get_commit_hash", resolved))) {
            const char* text = hash();
            plugin.commit_hash = text ? text : "";
        }
        const uint64_t count = plugin.get_filter_count();
        if (count > kMaxFiltersPerPlugin)
            fail_invalid("path", std::string("the plug-in reports an impossible filter count: ") + resolved);
        plugin.filter_names.reserve(count);
        for (uint64_t i = 0; i < count; ++i) {
            const char* name = plugin.get_filter_name(i);
            plugin.filter_names.emplace_back(name ? name : "");
        }
        return plugin;
    }

    void load_directory_beside_host() {
        // The address of a hidden object: an exported function could resolve to another copy of the
        // host loaded earlier in the process, and the plug-ins looked for are this file's neighbours.
        Dl_info info{};
        if (dladdr(static_cast<const void*>(&kMaxFiltersPerPlugin), &info) == 0 || info.dli_fname == nullptr) return;
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path directory = fs::path(info.dli_fname).parent_path() / "plugins";
        std::vector<std::string> names;
        for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            const bool library =
                name.size() > 6 && name.compare(0, 3, "lib") == 0 && name.compare(name.size() - 3, 3, ".so") == 0;
            std::error_code entry_error;  // one unreadable entry does not end the scan
            if (library && it->is_regular_file(entry_error)) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            // Anything in the directory that is not a loadable plug-in is not the caller's concern.
            try {
                load_locked((directory / name).string());
            } catch (const std::exception&) {
            }
        }
    }

    std::recursive_mutex mutex_;
    bool scanned_ = false;
    // A deque never moves what it holds, so names and paths handed to callers stay valid.
    std::deque<Plugin> plugins_;
};

// Never destroyed: filters and frames may outlive static destruction order at process exit.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

}  // namespace

namespace plugins {

void load(const char* path) {
    registry().load(require(path, "path"));
}

size_t plugin_count() {
    auto lock = registry().ready();
    return registry().plugins().size();
}

const char* plugin_path(size_t index) {
    auto lock = registry().ready();
    const auto& loaded = registry().plugins();
    if (index >= loaded.size()) fail_invalid("index", "plug-in index out of range");
    return loaded[index].path.c_str();
}

size_t filter_count() {
    auto lock = registry().ready();
    size_t count = 0;
    for (const Plugin& plugin : registry().plugins()) count += plugin.filter_names.size();
    return count;
}

const char* filter_name(size_t index) {
    auto lock = registry().ready();
    for (const Plugin& plugin : registry().plugins()) {
        if (index < plugin.filter_names.size()) return plugin.filter_names[index].c_str();
        index -= plugin.filter_names.size();
    }
    fail_invalid("index", "filter index out of range");
}

std::unique_ptr<FilterImpl> create_filter(const std::string& name) {
    tq_plugin_create_filter_fn create = nullptr;
    size_t found = 0;
    {
        auto lock = registry().ready();
        for (const Plugin& plugin : registry().plugins()) {
            const auto& names = plugin.filter_names;
            const auto match = std::find(names.begin(), names.end(), name);
            if (match != names.end()) {
                create = plugin.create_filter;
                found = static_cast<size_t>(match - names.begin());
                break;
            }
        }
    }
    if (!create) return nullptr;
    // Outside the lock: a filter's constructor may itself create filters by name.
    tq_priv_filter_context* context = create(found);
    if (context == nullptr) fail_invalid("name", "the plug-in could not create filter \"" + name + "\"");
    try {
        return std::make_unique<PluginFilter>(context);
    } catch (...) {
        if (context->destroy) context->destroy(context);
        throw;
    }
}

}  // namespace plugins
}  // namespace tequra_host

using namespace tequra_host;

extern "C" {

void tq_load_plugin(const char* path, tq_error** error) {
    guarded(error, "tq_load_plugin", [&] { plugins::load(path); });
}

uint32_t tq_get_plugin_count(tq_error** error) {
    return guarded(error, "tq_get_plugin_count", 0u, [&] { return static_cast<uint32_t>(plugins::plugin_count()); });
}

const char* tq_get_plugin_path(uint32_t index, tq_error** error) {
    return guarded(error, "tq_get_plugin_path", static_cast<const char*>(nullptr),
                   [&] { return plugins::plugin_path(index); });
}

}  // extern "C"
