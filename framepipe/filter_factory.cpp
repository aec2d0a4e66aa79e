/*
 * Keeps the factory's three-row registry of constructible filters, a list pairing each created
 * filter with its host handle, and a map from each schema list handed out to the filter that
 * produced it. createFilter adds to the list; every handle-taking method resolves the handle
 * through getPrivateFilter, which accepts only listed handles, then forwards to the filter, and
 * deletePrivateFilter removes it again. While the list is non-empty the factory holds a share of
 * itself, so the weak singleton outlives callers that drop it.
 */
#include "framepipe/filter_factory.h"

#include <algorithm>
#include <cstring>

#include "framepipe/cedar_hardware_d2c_processor.h"
#include "framepipe/errors.h"
#include "framepipe/hardware_d2c_processor.h"
#include "framepipe/openni_d2d_processor.h"
#include "tequra/filter.h"

namespace framepipe {

namespace {

// A string literal, so the pointer getFilterName returns for a bad index stays valid after any
// factory is gone.
constexpr const char* kUnknownFilter = "UnknownFilter";

// Instantiating this per class gives each registry row a plain function pointer of the Constructor
// type.
template <class Filter>
std::shared_ptr<IPrivFilter> construct() {
    return std::make_shared<Filter>();
}

// The registry, in index order. Each row's class wraps a host filter of librefine.
std::vector<FilterFactory::RegistryRow> registryRows() {
    // Row order fixes the indices: getFilterName(0) is HardwareD2CProcessor, getFilterName(2) is
    // DisparityTransform, and 3 is already out of range.
    return {
        {"HardwareD2CProcessor", "DepthResize", &construct<HardwareD2CProcessor>},
        {"CedarHardwareD2CProcessor", "DepthResize", &construct<CedarHardwareD2CProcessor>},
        {"DisparityTransform", "OpenNIDisparityTransform", &construct<OpenNID2DProcessor>},
    };
}

}  // namespace

// The weak pointer lets getInstance find a live factory without keeping it alive itself.
std::weak_ptr<FilterFactory> FilterFactory::instanceWeakPtr_;
std::mutex FilterFactory::instanceMutex_;

FilterFactory::FilterFactory() : registry_(registryRows()) {}

// The schema lists still recorded are not deleted: they belong to whoever asked for them, and the
// host's lists stay valid without their filter.
FilterFactory::~FilterFactory() = default;

std::shared_ptr<FilterFactory> FilterFactory::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex_);
    // A factory still held by a caller or by its own live filters is reused; once it has expired a
    // new one starts with no live filters and no schema lists.
    std::shared_ptr<FilterFactory> instance = instanceWeakPtr_.lock();
    if (!instance) {
        instance = std::make_shared<FilterFactory>();
        instanceWeakPtr_ = instance;
    }
    return instance;
}

int FilterFactory::getFilterCount() const {
    return static_cast<int>(registry_.size());
}

const char* FilterFactory::getFilterName(int index) const {
    // Index 3 of the three-row registry, or -1, gives kUnknownFilter; valid names point into the
    // registry and last as long as this factory.
    if (index < 0 || index >= getFilterCount()) {
        return kUnknownFilter;
    }
    return registry_[static_cast<size_t>(index)].name.c_str();
}

std::shared_ptr<IPrivFilter> FilterFactory::createFilter(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    // The name must match a row's name exactly; a row's wrapped filter name is not looked at.
    const auto row =
        std::find_if(registry_.begin(), registry_.end(), [&](const RegistryRow& r) { return r.name == name; });
    if (row == registry_.end() || row->construct == nullptr) {
        return nullptr;
    }
    std::shared_ptr<IPrivFilter> filter = row->construct();
    if (!filter) {
        return nullptr;
    }
    // A local slot keeps a failure to get the handle from reaching anyone; the unlisted filter is
    // then released on return.
    LocalError error;
    tq_filter_t* handle = filter->get_filter(error.out());
    if (error.failed() || handle == nullptr) {
        return nullptr;
    }
    liveFilters_.emplace_back(filter, handle);
    if (!heldByFilters_) {
        // weak_from_this is empty when this factory is not owned by a shared pointer, so
        // heldByFilters_ stays empty and is tried again on the next creation; otherwise the
        // self-share lasts until deletePrivateFilter empties the list.
        heldByFilters_ = weak_from_this().lock();
    }
    return filter;
}

// The error slot is never written: every failure here returns an empty pointer and leaves
// reporting to the caller.
std::shared_ptr<IPrivFilter> FilterFactory::getPrivateFilter(const tq_filter_t* handle, tq_error**) {
    if (handle == nullptr) {
        return nullptr;
    }
    // Only a handle this factory stored is ever given to the host: a handle it does not know may belong
    // to a filter that is already gone (for example one that died with an earlier factory).
    const bool known =
        std::any_of(liveFilters_.begin(), liveFilters_.end(), [&](const auto& live) { return live.second == handle; });
    if (!known) {
        return nullptr;
    }
    // A host failure to name the handle rejects it even though the handle is listed.
    LocalError hostError;
    const char* hostName = tq_filter_get_name(handle, hostError.out());
    if (hostError.failed() || hostName == nullptr) {
        return nullptr;
    }
    // The match needs both the same handle and a name from the filter equal to the host's name; a
    // filter whose own name cannot be read is skipped.
    for (const auto& live : liveFilters_) {
        LocalError nameError;
        const char* name = live.first->get_filter_name(nameError.out());
        if (nameError.failed() || name == nullptr) {
            continue;
        }
        if (std::strcmp(name, hostName) == 0 && live.second == handle) {
            return live.first;
        }
    }
    return nullptr;
}

const char* FilterFactory::getPrivateFilterName(const tq_filter_t* handle, tq_error** error) {
    std::shared_ptr<IPrivFilter> filter = getPrivateFilter(handle, error);
    // Lookup failures get this function's own record, since getPrivateFilter writes none.
    if (!filter) {
        reportError(error, "failed to get filter name", "getPrivateFilterName");
        return nullptr;
    }
    return filter->get_name();
}

void FilterFactory::deletePrivateFilter(tq_filter_t* handle, tq_error** error) {
    std::shared_ptr<IPrivFilter> filter = getPrivateFilter(handle, error);
    // An unknown handle is ignored without a record.
    if (!filter) {
        return;
    }
    const auto list = std::find_if(schemaLists_.begin(), schemaLists_.end(),
                                   [&](const auto& entry) { return entry.second == filter; });
    if (list != schemaLists_.end()) {
        filter->delete_config_schema_list(list->first, error);
        // Erased after the filter has deleted the list, so the filter is still held while it does
        // so.
        schemaLists_.erase(list);
    }
    // A deleted filter leaves the registry at once, so a factory that lives long does not gather every
    // filter ever made. Schema lists of it still handed out keep it alive until they are deleted.
    liveFilters_.erase(std::remove_if(liveFilters_.begin(), liveFilters_.end(),
                                      [&](const auto& live) { return live.first == filter; }),
                       liveFilters_.end());
    if (liveFilters_.empty()) {
        // The caller's own share keeps this factory alive until the call returns.
        heldByFilters_.reset();
    }
}

tq_filter_config_schema_list_t* FilterFactory::getPrivateFilterConfigSchemaList(const tq_filter_t* handle,
                                                                                tq_error** error) {
    std::shared_ptr<IPrivFilter> filter = getPrivateFilter(handle, error);
    if (!filter) {
        return nullptr;
    }
    LocalError listError;
    tq_filter_config_schema_list_t* list = filter->get_config_schema_list(handle, listError.out());
    // On failure the record moves to the caller's slot and the list is returned without being
    // recorded, so later count and item calls on it find no owner and yield 0 and an empty item.
    if (listError.failed()) {
        listError.handTo(error);
        return list;
    }
    if (list != nullptr) {
        schemaLists_.emplace(list, filter);  // an entry already there for this list is kept
    }
    return list;
}

void FilterFactory::deleteFilterConfigSchemaList(tq_filter_config_schema_list_t* list, tq_error** error) {
    // A null, unrecorded or already deleted list finds no entry and is left alone without a
    // record.
    const auto entry = schemaLists_.find(list);
    if (entry == schemaLists_.end()) {
        return;
    }
    // Copying the share before erasing keeps the filter alive for the delete call even when the
    // map held its last share.
    std::shared_ptr<IPrivFilter> filter = entry->second;
    schemaLists_.erase(entry);
    filter->delete_config_schema_list(list, error);
}

void FilterFactory::updatePrivateFilterConfig(tq_filter_t* handle, uint8_t argc, const char** argv, tq_error** error) {
    // Like the forwarders below, an unknown handle makes this do nothing and report nothing.
    if (std::shared_ptr<IPrivFilter> filter = getPrivateFilter(handle, error)) {
        filter->update_filter_config(argc, argv, error);
    }
}

double FilterFactory::getPrivateFilterConfigValue(const tq_filter_t* handle, const char* name, tq_error** error) {
    std::shared_ptr<IPrivFilter> filter = getPrivateFilter(handle, error);
    // An unknown handle yields 0.0 with no record written.
    return filter ? filter->get_config_value(name, error) : 0.0;
}

void FilterFactory::setPrivateFilterConfigValue(tq_filter_t* handle, const char* name, double value, tq_error** error) {
    if (std::shared_ptr<IPrivFilter> filter = getPrivateFilter(handle, error)) {
        filter->set_config_value(name, value, error);
    }
}

void FilterFactory::resetPrivateFilter(tq_filter_t* handle, tq_error** error) {
    if (std::shared_ptr<IPrivFilter> filter = getPrivateFilter(handle, error)) {
        filter->reset_filter(error);
    }
}

void FilterFactory::enablePrivateFilter(tq_filter_t* handle, bool enable, tq_error** error) {
    if (std::shared_ptr<IPrivFilter> filter = getPrivateFilter(handle, error)) {
        filter->enable_filter(enable, error);
    }
}

bool FilterFactory::isPrivateFilterEnabled(const tq_filter_t* handle, tq_error** error) {
    std::shared_ptr<IPrivFilter> filter = getPrivateFilter(handle, error);
    return filter ? filter->is_filter_enabled(error) : false;
}

tq_frame_t* FilterFactory::privateFilterProcess(tq_filter_t* handle, const tq_frame_t* frame, tq_error** error) {
    std::shared_ptr<IPrivFilter> filter = getPrivateFilter(handle, error);
    return filter ? filter->filter_process(frame, error) : nullptr;
}

std::shared_ptr<IPrivFilter> FilterFactory::schemaListOwner(const tq_filter_config_schema_list_t* list) const {
    // The map is keyed by non-const pointers; the cast only lets the const pointer be compared and
    // changes nothing.
    const auto entry = schemaLists_.find(const_cast<tq_filter_config_schema_list_t*>(list));
    return entry != schemaLists_.end() ? entry->second : nullptr;
}

uint32_t FilterFactory::getPrivateFilterConfigSchemaListCount(const tq_filter_config_schema_list_t* list,
                                                              tq_error** error) {
    std::shared_ptr<IPrivFilter> filter = schemaListOwner(list);
    return filter ? filter->get_config_schema_list_count(list, error) : 0;
}

tq_filter_config_schema_item FilterFactory::getPrivateFilterConfigSchemaListItem(
    const tq_filter_config_schema_list_t* list, uint32_t index, tq_error** error) {
    std::shared_ptr<IPrivFilter> filter = schemaListOwner(list);
    return filter ? filter->get_config_schema_list_item(list, index, error) : tq_filter_config_schema_item{};
}

void FilterFactory::setHardwareD2CParams(tq_filter_t* handle, TQCameraIntrinsic intrinsic, uint8_t mode, float scale,
                                         int16_t left, int16_t top, int16_t right, int16_t bottom, bool first,
                                         bool second, tq_error** error) {
    std::shared_ptr<IPrivFilter> filter = getPrivateFilter(handle, error);
    if (!filter) {
        return;
    }
    // Only a HardwareD2CProcessor takes these settings; a filter of another class gets this
    // function's record, while an unknown handle returns earlier without one.
    auto* processor = dynamic_cast<HardwareD2CProcessor*>(filter.get());
    if (processor == nullptr) {
        reportError(error, "failed to convert hardware d2c processor", "setHardwareD2CParams");
        return;
    }
    processor->set_hardware_d2c_params(intrinsic, mode, scale, left, top, right, bottom, first, second, error);
}

void FilterFactory::setPreProcessParam(tq_filter_t* handle, tq_d2c_pre_process_param param, tq_error** error) {
    std::shared_ptr<IPrivFilter> filter = getPrivateFilter(handle, error);
    if (!filter) {
        return;
    }
    // Here the filter must be a CedarHardwareD2CProcessor; the failure messages follow the same
    // split as setHardwareD2CParams.
    auto* processor = dynamic_cast<CedarHardwareD2CProcessor*>(filter.get());
    if (processor == nullptr) {
        reportError(error, "filter is not a CedarHardwareD2CProcessor", "setPreProcessParam");
        return;
    }
    processor->setPreProcessParam(param, error);
}

}  // namespace framepipe
