// The plug-ins the host has loaded, in load order, and the filters they offer.
#ifndef TEQURA_HOST_PLUGIN_REGISTRY_H
#define TEQURA_HOST_PLUGIN_REGISTRY_H

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "host_filter.h"

namespace tequra_host {

namespace plugins {

void load(const char* path);
// The queries below first load the plug-ins beside the host library, once per process.
size_t plugin_count();
const char* plugin_path(size_t index);
size_t filter_count();
const char* filter_name(size_t index);
// A new implementation of the plug-in filter registered under this exact name, or null when no loaded
// plug-in offers it.
std::unique_ptr<FilterImpl> create_filter(const std::string& name);

}  // namespace plugins

}  // namespace tequra_host

#endif
