// A processor that owns one ordered chain of filters: it creates and starts them, publishes their
// combined schema, applies updates addressed by that schema, and runs frames through the enabled ones.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framepipe/chain_filter.h"
#include "framepipe/filter_config.h"
#include "framepipe/frame_processor.h"
#include "tequra/types.h"

namespace framepipe {

class FilterFactory;

// The schema word of each configuration value type.
extern const std::map<int, std::string> gFilterConfigValueTypeMap;

class BasicFrameProcessor : public IFrameProcessor {
public:
    // Creates every filter of the chain at once. Filters that cannot be created, given their arguments
    // or enabled are left out; construction itself never fails. The device information is not used.
    BasicFrameProcessor(tq_device_info_t* deviceInfo, std::vector<FilterConfig> chain);
    ~BasicFrameProcessor() override;
    BasicFrameProcessor(const BasicFrameProcessor&) = delete;
    BasicFrameProcessor& operator=(const BasicFrameProcessor&) = delete;

    tq_frame_t* process(tq_frame_t* frame, tq_error** error) override;
    const char* getConfigSchema(tq_error** error) override;
    void updateConfig(uint8_t count, const char** values, tq_error** error) override;

    // Binds every slot's operations by its source; slots of any other source are dropped.
    static void registerFunctionPtrs(std::vector<FilterConfig>& chain);
    // The pieces between delimiters, empty ones included: "" gives one empty piece, "a," gives "a", "".
    static std::vector<std::string> splitString(const std::string& text, char delimiter);
    // A "%g" number text as the schema field of its type: "0" or "1", a float text, a whole number.
    static std::string convertConfigValueString(const std::string& text, int type);
    // The schema field of a number of the given type.
    static std::string formatSchemaNumber(double value, int type);

protected:
    const std::vector<ChainFilter>& filters() const { return filters_; }

private:
    std::string generateFilterConfigSchemaCsv(tq_filter_t* filter, const FilterConfig& entry) const;
    // The first held filter whose name is name, or null.
    const ChainFilter* getFilter(const std::string& name) const;

    // Keeps the library's own filters alive for as long as this chain holds their handles.
    std::shared_ptr<FilterFactory> factory_;
    std::vector<ChainFilter> filters_;
    std::string schema_;
};

}  // namespace framepipe
