// Loads the fake plug-in into the host and reads the journal it keeps of what the host handed it.
#ifndef TQ_TESTS_HOST_FAKE_PLUGIN_ACCESS_H
#define TQ_TESTS_HOST_FAKE_PLUGIN_ACCESS_H

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "host_test_support.h"

namespace host_test {

class FakePlugin {
public:
    // Loads the plug-in through the host (a no-op after the first time) and finds its journal.
    static FakePlugin load() {
        ErrorSlot error;
        tq_load_plugin(TQ_FAKE_PLUGIN, error.out());
        EXPECT_EQ(error.get(), nullptr) << error.message();
        // Already loaded by the host, so this only finds the same library again.
        void* library = dlopen(TQ_FAKE_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(library, nullptr);
        return FakePlugin(library);
    }

    std::string last_argv() const { return call<const char*>("fake_plugin_last_argv"); }
    int update_calls() const { return call<int>("fake_plugin_update_calls"); }
    int reset_calls() const { return call<int>("fake_plugin_reset_calls"); }
    int process_calls() const { return call<int>("fake_plugin_process_calls"); }
    int live_filters() const { return call<int>("fake_plugin_live_filters"); }

private:
    explicit FakePlugin(void* library) : library_(library) {}

    template <class R>
    R call(const char* name) const {
        auto function = reinterpret_cast<R (*)()>(dlsym(library_, name));
        if (function == nullptr) {
            ADD_FAILURE() << name << " not found";
            return R{};
        }
        return function();
    }

    void* library_;
};

}  // namespace host_test

#endif
