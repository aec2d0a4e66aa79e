// A filter a processor created for one of its chain slots, with its own copy of the slot. It deletes the
// filter through the slot's bound delete operation, so no path out of a processor leaks a filter.
#pragma once

#include <utility>

#include "framepipe/filter_config.h"
#include "tequra/error.h"

namespace framepipe {

class ChainFilter {
public:
    ChainFilter(tq_filter_t* handle, FilterConfig config) : handle_(handle), config_(std::move(config)) {}
    ChainFilter(ChainFilter&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)), config_(std::move(other.config_)) {}
    ChainFilter(const ChainFilter&) = delete;
    ChainFilter& operator=(const ChainFilter&) = delete;
    ChainFilter& operator=(ChainFilter&&) = delete;
    ~ChainFilter() {
        if (handle_ != nullptr && config_.operations.destroy != nullptr) {
            tq_error* error = nullptr;
            config_.operations.destroy(handle_, &error);
            tq_delete_error(error);
        }
    }

    tq_filter_t* handle() const { return handle_; }
    const FilterConfig& config() const { return config_; }
    const FilterFunctionTable& ops() const { return config_.operations; }

private:
    tq_filter_t* handle_;
    FilterConfig config_;
};

}  // namespace framepipe
