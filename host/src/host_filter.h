// The filter behind tq_filter_t: a filter implementation (the host's own or a plug-in's) plus what the
// host keeps about it: its name, parsed schema, the current value of every item and the enable flag.
#ifndef TEQURA_HOST_HOST_FILTER_H
#define TEQURA_HOST_HOST_FILTER_H

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config_schema.h"
#include "frame_object.h"
#include "tequra/types.h"

namespace tequra_host {

// What the host drives. Failures are thrown (HostFailure for the host's own filters, ForeignError
// carrying the record of a plug-in).
class FilterImpl {
public:
    virtual ~FilterImpl() = default;
    // Null when the filter has no schema. The text lives as long as the implementation.
    virtual const char* schema() = 0;
    virtual void reset() = 0;
    virtual void update_config(size_t argc, const char** argv) = 0;
    virtual void set_config_data(const void* data, size_t size) = 0;
    // A new frame for the caller, or none when the filter produced nothing without failing.
    virtual Ref<Frame> process(const Frame& frame) = 0;
};

class HostFilter {
public:
    HostFilter(std::string name, std::unique_ptr<FilterImpl> impl);

    const std::string& name() const { return name_; }
    const char* schema_text() { return impl_->schema(); }
    const std::vector<SchemaItem>& items() const { return items_; }

    double value(const char* item_name) const;
    void set_value(const char* item_name, double value);
    void update_config(size_t argc, const char** argv);
    void reset();
    void set_config_data(const void* data, size_t size) { impl_->set_config_data(data, size); }

    bool enabled() const { return enabled_; }
    void enable(bool on) { enabled_ = on; }
    Ref<Frame> process(const Frame& frame);

private:
    size_t item_index(const char* item_name) const;

    std::string name_;
    std::unique_ptr<FilterImpl> impl_;
    std::vector<SchemaItem> items_;
    // Configuration may come from another thread than the frames: the current values change only together
    // with the filter's own configuration, under this lock. Processing does not take it, so a filter's
    // own lock is what orders a change against a frame.
    mutable std::mutex config_mutex_;
    std::vector<double> values_;
    std::atomic<bool> enabled_{true};
};

inline tq_filter_t* to_handle(HostFilter* filter) {
    return reinterpret_cast<tq_filter_t*>(filter);
}
inline HostFilter* from_handle(const tq_filter_t* filter) {
    return const_cast<HostFilter*>(reinterpret_cast<const HostFilter*>(filter));
}

}  // namespace tequra_host

#endif
