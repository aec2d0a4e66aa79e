// The plug-in's registry: the ordered table of filter names the host sees, and construction by index.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/plugin_namespace.h"
#include "common/priv_filter.h"

TQ_PLUGIN_BEGIN(tqplugin)

// One row of a plug-in's table. `create` is null for a filter whose class the plug-in does not build
// yet: the row keeps its index and name, and creating it yields no filter.
struct FilterRegistration {
    const char* name;
    std::shared_ptr<IPrivFilter> (*create)();
};

// Every plug-in defines its table, in index order.
const std::vector<FilterRegistration>& registeredFilters();

// Constructs T held by a shared owner allocated together with it.
template <class T>
std::shared_ptr<IPrivFilter> makeFilter() {
    return std::make_shared<T>();
}

class FilterFactory {
public:
    FilterFactory();

    // The process-wide registry, made on first use.
    static std::shared_ptr<FilterFactory> getInstance();

    int getFilterCount() const;
    // "UnknownFilter" when index is negative or not below the count.
    const char* getFilterName(int index) const;
    // A new, independent instance of the filter at index; empty when index is out of range or the row
    // has no class.
    std::shared_ptr<IPrivFilter> createFilter(int index) const;

private:
    std::vector<std::string> filterNames_;

    static std::shared_ptr<FilterFactory> instance_;
    static std::mutex instanceMutex_;
};

TQ_PLUGIN_END
