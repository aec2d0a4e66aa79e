/*
 * Keeps one process-wide registry whose name list is copied from the plug-in's table on first use.
 * Positions in that list are the host's filter indices. Creation looks the name up in the table
 * again and calls that row's constructor, so each call yields a separate instance.
 */
#include "common/filter_factory.h"

TQ_PLUGIN_BEGIN(tqplugin)

namespace {
constexpr const char* kUnknownFilter = "UnknownFilter";
}

std::shared_ptr<FilterFactory> FilterFactory::instance_;
std::mutex FilterFactory::instanceMutex_;

FilterFactory::FilterFactory() {
    for (const FilterRegistration& row : registeredFilters()) {
        filterNames_.emplace_back(row.name);
    }
}

std::shared_ptr<FilterFactory> FilterFactory::getInstance() {
    // The lock makes sure the registry is built once, even when several threads ask for it at the
    // same time.
    std::lock_guard<std::mutex> lock(instanceMutex_);
    if (!instance_) {
        instance_ = std::make_shared<FilterFactory>();
    }
    return instance_;
}

int FilterFactory::getFilterCount() const {
    return static_cast<int>(filterNames_.size());
}

const char* FilterFactory::getFilterName(int index) const {
    // A negative index cast to unsigned becomes very large (-1 becomes the largest unsigned
    // value), so one test rejects both kinds of bad index.
    if (static_cast<unsigned>(index) >= filterNames_.size()) {
        return kUnknownFilter;
    }
    return filterNames_[static_cast<size_t>(index)].c_str();
}

std::shared_ptr<IPrivFilter> FilterFactory::createFilter(int index) const {
    if (static_cast<unsigned>(index) >= filterNames_.size()) {
        return nullptr;
    }
    const std::string name = filterNames_[static_cast<size_t>(index)];
    for (const FilterRegistration& row : registeredFilters()) {
        if (name == row.name) {
            // When names repeat, the first row with that name is the one built.
            return row.create != nullptr ? row.create() : nullptr;
        }
    }
    return nullptr;
}

TQ_PLUGIN_END
