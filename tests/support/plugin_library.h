// Loads a plug-in straight from the build tree, as a host does, and finds its exports by name.
#pragma once

#include <dlfcn.h>

#include <string>

namespace tqtest {

class PluginLibrary {
public:
    PluginLibrary(const std::string& fileName, int flags = RTLD_NOW | RTLD_LOCAL)
        : path_(std::string(TQ_PLUGIN_DIR) + "/" + fileName), handle_(dlopen(path_.c_str(), flags)) {}
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    // Plug-ins stay loaded: the host never unloads them either, and frames or errors they made may
    // outlive this object.
    ~PluginLibrary() = default;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& path() const { return path_; }

    template <class Fn>
    Fn symbol(const char* name) const {
        return handle_ != nullptr ? reinterpret_cast<Fn>(dlsym(handle_, name)) : nullptr;
    }

private:
    std::string path_;
    void* handle_;
};

}  // namespace tqtest
