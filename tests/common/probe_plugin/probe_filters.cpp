// A plug-in built from the shared plug-in frame with filters that exercise the frame itself: the standard
// depth flow with a host call that can fail, and an operation that throws.
#include <stdexcept>

#include "common/depth_flow.h"
#include "common/errors.h"
#include "common/filter_factory.h"
#include "tequra/tequra.h"

namespace probe {

// A probe without configuration or state: every operation but processing does nothing.
class ConfiglessProbe : public tqplugin::IPrivFilter {
public:
    const char* get_filter_config_schema(tq_error**) override { return nullptr; }
    void update_filter_config(size_t, const char**, tq_error**) override {}
    void set_filter_config_data(const void*, size_t, tq_error**) override {}
    void reset_filter(tq_error**) override {}
};

// Inverts depth (65535 - v) after reading the frame's stream profile, so a frame without a profile makes
// the host fail inside filter_process.
class ProfileProbe : public ConfiglessProbe {
public:
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override {
        using namespace tqplugin;
        DepthInput in;
        if (!takeDepthFrame(frame, error, in)) {
            return nullptr;
        }
        tq_stream_profile_t* profile = tq_frame_get_stream_profile(in.depth, error);
        if (hostFailed(error)) {
            return nullptr;
        }
        tq_delete_stream_profile(profile, error);
        if (hostFailed(error)) {
            return nullptr;
        }
        uint32_t width = 0;
        uint32_t height = 0;
        if (!readDepthSize(in, error, width, height)) {
            return nullptr;
        }
        uint16_t* pixels = nullptr;
        tq_frame_t* output = copyDepthForKernel(in, width, height, "ProfileProbe", error, pixels);
        if (output == nullptr) {
            return nullptr;
        }
        for (uint64_t i = 0; i < uint64_t{width} * height; ++i) {
            pixels[i] = static_cast<uint16_t>(65535 - pixels[i]);
        }
        return finishDepthOutput(frame, in, output, error);
    }
};

// Throws from every operation, as a filter with a bug would.
class ThrowingProbe : public tqplugin::IPrivFilter {
public:
    const char* get_filter_config_schema(tq_error**) override { throw std::runtime_error("schema exploded"); }
    void update_filter_config(size_t, const char**, tq_error**) override {
        throw std::runtime_error("update exploded");
    }
    void set_filter_config_data(const void*, size_t, tq_error**) override {}
    void reset_filter(tq_error**) override { throw std::logic_error("reset exploded"); }
    tq_frame_t* filter_process(const tq_frame_t*, tq_error**) override { throw std::runtime_error("process exploded"); }
};

// Doubles the depth value scale of a copy, reading the input through the owning frame wrappers; any other
// frame makes the wrappers throw.
class WrapperProbe : public ConfiglessProbe {
public:
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override {
        tq::addReference(frame);
        const tq::Frame input(frame);
        const std::shared_ptr<tq::DepthFrame> depth = input.as<tq::DepthFrame>();
        const float scale = depth->getValueScale();
        tq_frame_t* output = tq_create_frame_from_other_frame(depth->handle(), true, error);
        if (tqplugin::hostFailed(error)) {
            return nullptr;
        }
        tq_depth_frame_set_value_scale(output, scale * 2.0f, error);
        if (tqplugin::hostFailed(error)) {
            tqplugin::dropFrame(output);
            return nullptr;
        }
        return output;
    }
};

// Named with the schema's field separator in it, so a chain that publishes its enable switch writes a line
// whose key carries no index; otherwise it hands back a copy of its input.
class SeparatorNameProbe : public ConfiglessProbe {
public:
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override {
        return tq_create_frame_from_other_frame(frame, true, error);
    }
};

}  // namespace probe

TQ_PLUGIN_BEGIN(tqplugin)

const std::vector<FilterRegistration>& registeredFilters() {
    static const std::vector<FilterRegistration> table = {
        {"ProfileProbe", &makeFilter<probe::ProfileProbe>},
        {"ThrowingProbe", &makeFilter<probe::ThrowingProbe>},
        {"UnbuiltProbe", nullptr},
        {"WrapperProbe", &makeFilter<probe::WrapperProbe>},
        {"Separator, probe", &makeFilter<probe::SeparatorNameProbe>},
    };
    return table;
}

TQ_PLUGIN_END
