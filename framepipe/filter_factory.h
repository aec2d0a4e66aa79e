// The library's registry of its own filters: creation by name, every filter created, and the way back
// from a filter handle (or a schema list handed out) to the filter behind it. One instance lives while
// anyone holds it or any filter it made is alive (a handle given out never outlives its filter); the next
// getInstance after that builds a fresh, empty one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "framepipe/priv_filter.h"
#include "tequra/types.h"

namespace framepipe {

class FilterFactory : public std::enable_shared_from_this<FilterFactory> {
public:
    // Builds the filter of one registry row; throws when its wrapped host filter cannot be created.
    using Constructor = std::shared_ptr<IPrivFilter> (*)();

    struct RegistryRow {
        std::string name;
        std::string wrappedFilterName;
        // Null while the row's class is not built: creating it yields no filter.
        Constructor construct;
    };

    FilterFactory();
    ~FilterFactory();
    FilterFactory(const FilterFactory&) = delete;
    FilterFactory& operator=(const FilterFactory&) = delete;

    static std::shared_ptr<FilterFactory> getInstance();

    int getFilterCount() const;
    // "UnknownFilter" when index is negative or not below the count.
    const char* getFilterName(int index) const;

    // Empty for a null or unknown name, a row whose class is not built, or a filter without a handle.
    std::shared_ptr<IPrivFilter> createFilter(const char* name);
    // The live filter behind handle, or empty.
    std::shared_ptr<IPrivFilter> getPrivateFilter(const tq_filter_t* handle, tq_error** error);

    const char* getPrivateFilterName(const tq_filter_t* handle, tq_error** error);
    void deletePrivateFilter(tq_filter_t* handle, tq_error** error);
    tq_filter_config_schema_list_t* getPrivateFilterConfigSchemaList(const tq_filter_t* handle, tq_error** error);
    void deleteFilterConfigSchemaList(tq_filter_config_schema_list_t* list, tq_error** error);
    void updatePrivateFilterConfig(tq_filter_t* handle, uint8_t argc, const char** argv, tq_error** error);
    double getPrivateFilterConfigValue(const tq_filter_t* handle, const char* name, tq_error** error);
    void setPrivateFilterConfigValue(tq_filter_t* handle, const char* name, double value, tq_error** error);
    void resetPrivateFilter(tq_filter_t* handle, tq_error** error);
    void enablePrivateFilter(tq_filter_t* handle, bool enable, tq_error** error);
    bool isPrivateFilterEnabled(const tq_filter_t* handle, tq_error** error);
    tq_frame_t* privateFilterProcess(tq_filter_t* handle, const tq_frame_t* frame, tq_error** error);
    uint32_t getPrivateFilterConfigSchemaListCount(const tq_filter_config_schema_list_t* list, tq_error** error);
    tq_filter_config_schema_item getPrivateFilterConfigSchemaListItem(const tq_filter_config_schema_list_t* list,
                                                                      uint32_t index, tq_error** error);
    void setHardwareD2CParams(tq_filter_t* handle, TQCameraIntrinsic intrinsic, uint8_t mode, float scale, int16_t left,
                              int16_t top, int16_t right, int16_t bottom, bool first, bool second, tq_error** error);
    void setPreProcessParam(tq_filter_t* handle, tq_d2c_pre_process_param param, tq_error** error);

private:
    std::shared_ptr<IPrivFilter> schemaListOwner(const tq_filter_config_schema_list_t* list) const;

    std::vector<RegistryRow> registry_;
    std::vector<std::pair<std::shared_ptr<IPrivFilter>, tq_filter_t*>> liveFilters_;
    std::map<tq_filter_config_schema_list_t*, std::shared_ptr<IPrivFilter>> schemaLists_;
    // Set while liveFilters_ is not empty: the filters keep their registry, and with it their handles.
    std::shared_ptr<FilterFactory> heldByFilters_;

    static std::weak_ptr<FilterFactory> instanceWeakPtr_;
    static std::mutex instanceMutex_;
};

}  // namespace framepipe
