// What every filter of this library shares: the host filter it wraps (created by name with the filter,
// deleted with it, and whose handle is the filter's handle), its own enable flag, and the schema-list
// calls that go straight to the host.
#pragma once

#include "framepipe/priv_filter.h"

namespace framepipe {

class WrappedHostFilter : public IPrivFilter {
public:
    WrappedHostFilter(const WrappedHostFilter&) = delete;
    WrappedHostFilter& operator=(const WrappedHostFilter&) = delete;
    ~WrappedHostFilter() override;

    tq_filter_t* get_filter(tq_error** error) override;
    const char* get_filter_name(tq_error** error) override;
    tq_filter_config_schema_list_t* get_config_schema_list(const tq_filter_t* filter, tq_error** error) override;
    void delete_config_schema_list(tq_filter_config_schema_list_t* list, tq_error** error) override;
    // The flag is the chain's to read; the wrapped filter's own enable state is never touched.
    void enable_filter(bool enable, tq_error** error) override;
    bool is_filter_enabled(tq_error** error) override;

protected:
    // Throws std::runtime_error("create filter failed") when the host cannot create hostFilterName.
    explicit WrappedHostFilter(const char* hostFilterName);

    tq_filter_t* inner() const { return inner_; }

private:
    tq_filter_t* inner_ = nullptr;
    bool enabled_ = false;
};

}  // namespace framepipe
