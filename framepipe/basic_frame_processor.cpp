#include "framepipe/basic_frame_processor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "framepipe/config_value_text.h"
#include "framepipe/errors.h"
#include "framepipe/filter_factory.h"
#include "tequra/frame.h"

namespace framepipe {

const std::map<int, std::string> gFilterConfigValueTypeMap = {
    {TQ_FILTER_CONFIG_VALUE_TYPE_INT, "integer"},
    {TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT, "float"},
    {TQ_FILTER_CONFIG_VALUE_TYPE_BOOLEAN, "boolean"},
};

namespace {

constexpr char kLineDelimiter = '\n';
constexpr char kFieldDelimiter = ',';
constexpr char kIndexDelimiter = '#';
constexpr const char* kFieldSeparator = ", ";
// The fixed type, minimum, maximum and step of every enable switch line.
constexpr const char* kEnableSwitchFields = "boolean, 0, 1, 1";
constexpr const char* kEnableSwitchSuffix = " enable switch";

// Updates reach a processor only through this export, so its failures are reported under its name.
constexpr const char* kUpdateFunction = "tq_frame_processor_update_config";
constexpr const char* kNullArgument = "NULL pointer passed for argument";

// Unpackers turn packed raw frames into 16-bit ones; they run only when the frame given to the
// processor is in one of these formats.
constexpr const char* kFrameUnpacker = "FrameUnpacker";
constexpr const char* kAlderFrameUnpacker = "AlderFrameUnpacker";
constexpr TQFormat kPackedRawFormats[] = {TQ_FORMAT_Y10, TQ_FORMAT_Y11, TQ_FORMAT_Y12, TQ_FORMAT_RLE_14BIT,
                                          TQ_FORMAT_Y14};
// The pixel-offset fix applies to 16-bit depth converted from a disparity-based stream only.
constexpr const char* kFirPixelOffsetFix = "FirPixelOffsetFix";
constexpr TQFormat kPixelOffsetFixFormat = TQ_FORMAT_Y16;
constexpr TQPixelType kPixelOffsetFixPixelType = TQ_PIXEL_TYPE_D2D_DEPTH;

// Whether a filter of this name may run on a frame given to the processor with this format and pixel
// type. Filters without a gate always may.
bool passesGate(const char* name, TQFormat format, TQPixelType pixelType) {
    if (std::strcmp(name, kFrameUnpacker) == 0 || std::strcmp(name, kAlderFrameUnpacker) == 0) {
        return std::find(std::begin(kPackedRawFormats), std::end(kPackedRawFormats), format) !=
               std::end(kPackedRawFormats);
    }
    if (std::strcmp(name, kFirPixelOffsetFix) == 0) {
        return format == kPixelOffsetFixFormat && pixelType == kPixelOffsetFixPixelType;
    }
    return true;
}

// Deletes a schema list on every way out of the code that asked for it.
class SchemaListOwner {
public:
    SchemaListOwner(tq_filter_config_schema_list_t* list, const FilterFunctionTable& ops) : list_(list), ops_(ops) {}
    SchemaListOwner(const SchemaListOwner&) = delete;
    SchemaListOwner& operator=(const SchemaListOwner&) = delete;
    ~SchemaListOwner() {
        if (list_ != nullptr) {
            LocalError ignored;
            ops_.deleteConfigSchemaList(list_, ignored.out());
        }
    }
    tq_filter_config_schema_list_t* get() const { return list_; }

private:
    tq_filter_config_schema_list_t* list_;
    const FilterFunctionTable& ops_;
};

// One schema line's address: the filter name and the item index (enableSwitchIndex for the switch). A
// line whose key has no index still holds its place in the value list but addresses nothing.
struct SchemaAddress {
    std::string name;
    uint8_t index = 0;
    bool addressed = false;
};

std::vector<SchemaAddress> addressesOf(std::string schema) {
    const size_t lastNewline = schema.rfind(kLineDelimiter);
    if (lastNewline != std::string::npos) {
        schema.erase(lastNewline);
    }
    std::vector<SchemaAddress> addresses;
    for (const std::string& line : BasicFrameProcessor::splitString(schema, kLineDelimiter)) {
        const std::string key = BasicFrameProcessor::splitString(line, kFieldDelimiter).front();
        const std::vector<std::string> parts = BasicFrameProcessor::splitString(key, kIndexDelimiter);
        // A key without an index is not taken for item 0, but it keeps its slot: the k-th value always
        // belongs to the k-th line, so the lines after it still get their own values.
        if (parts.size() < 2) {
            addresses.push_back({parts[0], 0, false});
            continue;
        }
        const unsigned long index = std::strtoul(parts[1].c_str(), nullptr, 10);
        addresses.push_back({parts[0], static_cast<uint8_t>(index), true});
    }
    return addresses;
}

// Only the value 1 switches a filter on: "2" or "true" switch it off.
bool switchesOn(const char* text) {
    int value = 0;
    return cvt2Int(text, value) && value == 1;
}

}  // namespace

BasicFrameProcessor::BasicFrameProcessor(tq_device_info_t*, std::vector<FilterConfig> chain) {
    registerFunctionPtrs(chain);
    const bool holdsLibraryFilters = std::any_of(
        chain.begin(), chain.end(), [](const FilterConfig& entry) { return entry.source == kLibraryFilterSource; });
    if (holdsLibraryFilters) {
        factory_ = FilterFactory::getInstance();
    }

    for (FilterConfig& entry : chain) {
        const FilterFunctionTable& ops = entry.operations;
        LocalError createError;
        tq_filter_t* handle = ops.create(entry.name.c_str(), createError.out());
        if (handle == nullptr) {
            continue;
        }
        // Owned from here on: a slot dropped below deletes its filter.
        ChainFilter held(handle, entry);
        if (createError.failed()) {
            continue;
        }
        if (!entry.arguments.empty()) {
            LocalError updateError;
            ops.updateConfig(handle, static_cast<uint8_t>(entry.arguments.size()), entry.arguments.data(),
                             updateError.out());
            if (updateError.failed()) {
                continue;
            }
        }
        LocalError enableError;
        ops.enable(handle, entry.enable == kFilterEnabled, enableError.out());
        if (enableError.failed()) {
            continue;
        }
        schema_ += generateFilterConfigSchemaCsv(handle, held.config());
        filters_.push_back(std::move(held));
    }
}

BasicFrameProcessor::~BasicFrameProcessor() = default;

void BasicFrameProcessor::registerFunctionPtrs(std::vector<FilterConfig>& chain) {
    std::vector<FilterConfig> bound;
    bound.reserve(chain.size());
    for (FilterConfig& entry : chain) {
        if (bindFilterFunctions(entry.source, entry.operations)) {
            bound.push_back(std::move(entry));
        }
    }
    chain = std::move(bound);
}

std::vector<std::string> BasicFrameProcessor::splitString(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string BasicFrameProcessor::convertConfigValueString(const std::string& text, int type) {
    switch (type) {
        case TQ_FILTER_CONFIG_VALUE_TYPE_BOOLEAN: {
            bool value = false;
            return cvt2Boolean(text, value) && value ? "1" : "0";
        }
        case TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT: {
            float value = 0.0f;
            return cvt2Float(text, value) ? float_to_string_clocale(value) : "0.0";
        }
        case TQ_FILTER_CONFIG_VALUE_TYPE_INT: {
            int value = 0;
            return cvt2Int(text, value) ? std::to_string(value) : "0";
        }
        default:
            return "";
    }
}

std::string BasicFrameProcessor::formatSchemaNumber(double value, int type) {
    if (type == TQ_FILTER_CONFIG_VALUE_TYPE_INT) {
        // Whole numbers are written in full: read back from a "%g" text, one million ("1e+06") would
        // publish as 1. The fraction is dropped toward zero, as reading the text's leading digits does.
        if (!std::isfinite(value)) {
            return "0";
        }
        constexpr double kLowest = static_cast<double>(std::numeric_limits<long long>::min());
        constexpr double kHighest = 9.2e18;  // below the largest long long that a double holds exactly
        return std::to_string(static_cast<long long>(std::clamp(std::trunc(value), kLowest, kHighest)));
    }
    return convertConfigValueString(double_to_string_clocale(value), type);
}

std::string BasicFrameProcessor::generateFilterConfigSchemaCsv(tq_filter_t* filter, const FilterConfig& entry) const {
    if (filter == nullptr || entry.schemaIndices.empty()) {
        return "";
    }
    const FilterFunctionTable& ops = entry.operations;
    LocalError listError;
    SchemaListOwner list(ops.getConfigSchemaList(filter, listError.out()), ops);
    if (listError.failed()) {
        return "";
    }

    std::string text;
    for (const uint8_t index : entry.schemaIndices) {
        LocalError nameError;
        const char* name = ops.getName(filter, nameError.out());
        if (nameError.failed() || name == nullptr) {
            continue;
        }
        if (index == enableSwitchIndex) {
            // The value published is the state the slot starts in, not a live reading.
            text.append(name).append(1, kIndexDelimiter).append(std::to_string(enableSwitchIndex));
            text.append(kFieldSeparator).append(kEnableSwitchFields).append(kFieldSeparator);
            text.append(entry.enable == kFilterEnabled ? "1" : "0").append(kFieldSeparator);
            text.append(name).append(kEnableSwitchSuffix).append(1, kLineDelimiter);
            continue;
        }
        LocalError itemError;
        const tq_filter_config_schema_item item = ops.schemaListGetItem(list.get(), index, itemError.out());
        if (itemError.failed()) {
            continue;
        }
        LocalError valueError;
        const double current = ops.getConfigValue(filter, item.name, valueError.out());
        if (valueError.failed()) {
            continue;
        }
        const auto word = gFilterConfigValueTypeMap.find(item.type);
        text.append(name).append(1, kIndexDelimiter).append(std::to_string(index)).append(kFieldSeparator);
        text.append(word != gFilterConfigValueTypeMap.end() ? word->second : "").append(kFieldSeparator);
        for (const double number : {item.min, item.max, item.step, current}) {
            text.append(formatSchemaNumber(number, item.type)).append(kFieldSeparator);
        }
        text.append(item.desc != nullptr ? item.desc : "").append(1, kLineDelimiter);
    }
    return text;
}

const char* BasicFrameProcessor::getConfigSchema(tq_error**) {
    return schema_.c_str();
}

const ChainFilter* BasicFrameProcessor::getFilter(const std::string& name) const {
    for (const ChainFilter& held : filters_) {
        LocalError nameError;
        const char* heldName = held.ops().getName(held.handle(), nameError.out());
        if (!nameError.failed() && heldName != nullptr && name == heldName) {
            return &held;
        }
    }
    return nullptr;
}

void BasicFrameProcessor::updateConfig(uint8_t count, const char** values, tq_error** error) {
    if (values == nullptr) {
        reportError(error, kNullArgument, kUpdateFunction);
        return;
    }
    const std::vector<SchemaAddress> addresses = addressesOf(schema_);
    // The k-th value belongs to the k-th schema line; values the caller did not pass are never read.
    const size_t walk = std::min<size_t>(count, addresses.size());
    for (size_t k = 0; k < walk; ++k) {
        const char* value = values[k];
        if (value == nullptr) {
            reportError(error, kNullArgument, kUpdateFunction);
            return;
        }
        const SchemaAddress& address = addresses[k];
        if (!address.addressed) {
            continue;
        }
        const ChainFilter* held = getFilter(address.name);
        if (held == nullptr) {
            continue;
        }
        const FilterFunctionTable& ops = held->ops();
        LocalError stepError;
        if (address.index == enableSwitchIndex) {
            ops.enable(held->handle(), switchesOn(value), stepError.out());
        } else {
            SchemaListOwner list(ops.getConfigSchemaList(held->handle(), stepError.out()), ops);
            if (!stepError.failed()) {
                const uint32_t items = ops.schemaListGetCount(list.get(), stepError.out());
                if (!stepError.failed() && address.index < items) {
                    const tq_filter_config_schema_item item =
                        ops.schemaListGetItem(list.get(), address.index, stepError.out());
                    if (!stepError.failed()) {
                        ops.setConfigValue(held->handle(), item.name, strtod_clocale(value, nullptr), stepError.out());
                    }
                }
            }
        }
        // The first failure ends the update; the lines before it stay applied.
        if (stepError.failed()) {
            stepError.handTo(error);
            return;
        }
    }
}

tq_frame_t* BasicFrameProcessor::process(tq_frame_t* frame, tq_error** error) {
    LocalError refError;
    tq_frame_add_ref(frame, refError.out());
    if (refError.failed()) {
        refError.handTo(error);
        return nullptr;
    }
    const tq_frame_t* current = frame;
    tq_frame_t* output = nullptr;
    bool failed = false;

    // The gates look at the frame given to the processor, whatever earlier filters made of it. A frame
    // whose facts cannot be read opens no gate.
    LocalError formatError;
    TQFormat format = tq_frame_get_format(frame, formatError.out());
    if (formatError.failed()) {
        format = TQ_FORMAT_UNKNOWN;
    }
    LocalError pixelTypeError;
    TQPixelType pixelType = tq_video_frame_get_pixel_type(frame, pixelTypeError.out());
    if (pixelTypeError.failed()) {
        pixelType = TQ_PIXEL_TYPE_UNKNOWN;
    }

    for (const ChainFilter& held : filters_) {
        const FilterFunctionTable& ops = held.ops();
        LocalError enabledError;
        if (!ops.isEnabled(held.handle(), enabledError.out()) || enabledError.failed()) {
            continue;
        }
        LocalError nameError;
        const char* name = ops.getName(held.handle(), nameError.out());
        if (!nameError.failed() && name != nullptr && !passesGate(name, format, pixelType)) {
            continue;
        }
        if (output != nullptr) {
            LocalError releaseError;
            tq_delete_frame(current, releaseError.out());
            current = std::exchange(output, nullptr);
            if (releaseError.failed()) {
                releaseError.handTo(error);
                failed = true;
                break;
            }
        }
        LocalError processError;
        output = ops.process(held.handle(), current, processError.out());
        if (processError.failed()) {
            if (output != nullptr) {
                LocalError ignored;
                tq_delete_frame(output, ignored.out());
                output = nullptr;
            }
            processError.handTo(error);
            failed = true;
            break;
        }
        // A filter that hands back nothing drops the work of the filters before it.
        if (output == nullptr) {
            break;
        }
    }

    LocalError releaseError;
    tq_delete_frame(current, releaseError.out());
    if (output != nullptr) {
        return output;
    }
    if (failed) {
        return nullptr;
    }
    // The caller always owns what comes back, so even an untouched frame is a copy.
    return tq_create_frame_from_other_frame(frame, true, error);
}

}  // namespace framepipe
