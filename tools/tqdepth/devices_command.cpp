/*
 * Prints the devices command's listing. For each class from deviceClasses it writes a product
 * line, then the class's chains, merging sensors whose chains are equal slot for slot under one
 * heading. Each chain is printed as a table, one row per slot, with columns padded to the widest
 * cell and the arguments column dropped when no slot has arguments.
 */
#include "commands.h"

#include "device_catalog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tqdepth {

namespace {

using Chain = std::vector<framepipe::FilterConfig>;

bool sameSlot(const framepipe::FilterConfig& a, const framepipe::FilterConfig& b) {
    // Arguments are compared as text with strcmp, not as pointers; the four-iterator std::equal
    // also demands the same number of arguments.
    return a.name == b.name && a.enable == b.enable && a.source == b.source && a.schemaIndices == b.schemaIndices &&
           std::equal(a.arguments.begin(), a.arguments.end(), b.arguments.begin(), b.arguments.end(),
                      [](const char* x, const char* y) { return std::strcmp(x, y) == 0; });
}

bool sameChain(const Chain& a, const Chain& b) {
    // Equal only with the same length and every slot equal in order.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameSlot);
}

std::string sourceName(uint32_t source) {
    if (source == framepipe::kHostFilterSource) {
        return "host";
    }
    if (source == framepipe::kLibraryFilterSource) {
        return "library";
    }
    // A source value that is neither host nor library.
    return "source " + std::to_string(source) + " (never created)";
}

// The schema keys the slot publishes, as the processor writes them.
std::string publishedKeys(const framepipe::FilterConfig& slot) {
    // For indices 3 and 7 this gives "publishes #3 #7".
    if (slot.schemaIndices.empty()) {
        return "publishes nothing";
    }
    std::string keys = "publishes";
    for (const uint8_t index : slot.schemaIndices) {
        keys += " #" + std::to_string(index);
    }
    return keys;
}

std::string argumentsText(const framepipe::FilterConfig& slot) {
    // Empty when the slot has no arguments, which lets printChain drop the column.
    std::string text;
    for (const char* argument : slot.arguments) {
        text += (text.empty() ? "args " : " ") + std::string(argument);
    }
    return text;
}

std::string padded(const std::string& text, size_t width) {
    // Never cuts: a text longer than width comes back unchanged.
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// One aligned row per slot: name, enable state, source, initial arguments, published keys.
void printChain(std::ostream& out, const Chain& chain) {
    std::vector<std::vector<std::string>> rows;
    for (const framepipe::FilterConfig& slot : chain) {
        rows.push_back({slot.name, slot.enable == framepipe::kFilterEnabled ? "enabled" : "disabled",
                        sourceName(slot.source), argumentsText(slot), publishedKeys(slot)});
    }
    // One width per row field: name, state, source, arguments, keys.
    std::vector<size_t> widths(5, 0);
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    for (const auto& row : rows) {
        std::string line = "    ";
        for (size_t c = 0; c < row.size(); ++c) {
            // The width stays 0 only when every row's argument text is empty.
            if (c == 3 && widths[c] == 0) {
                continue;  // no slot of this chain has arguments
            }
            // The last column is not padded, so lines carry no trailing spaces.
            line += (c + 1 < row.size() ? padded(row[c], widths[c]) + "  " : row[c]);
        }
        out << line << "\n";
    }
}

void printProducts(std::ostream& out, const DeviceClassEntry& entry) {
    std::string line;
    for (const DeviceId& id : entry.products) {
        line += (line.empty() ? "" : ", ") + deviceIdText(id);
    }
    // A class with a run-time type gets the note appended, or alone when its fixed lists name no
    // product.
    if (entry.runTimeDeviceType >= 0) {
        const std::string runTime =
            "set at run time by tq_set_device_info_data (device type " + std::to_string(entry.runTimeDeviceType) + ")";
        line = line.empty() ? "products " + runTime : line + ", and products " + runTime;
    }
    out << entry.name << ": " << line << "\n";
}

}  // namespace

int listDevices(std::ostream& out) {
    const std::vector<DeviceClassEntry> classes = deviceClasses();
    out << classes.size() << " device classes; products as vendor:product in hex, chains in processing order\n";
    for (const DeviceClassEntry& entry : classes) {
        out << "\n";
        printProducts(out, entry);
        // Sensors that share one chain are listed together, so each chain is read once.
        std::vector<std::pair<std::vector<int>, const Chain*>> groups;
        // Linear search over groups; the stored pointers refer into entry.chains, which lives
        // through the printing loop.
        for (const auto& sensorChain : entry.chains) {
            const Chain& chain = sensorChain.second;
            auto group =
                std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return sameChain(*g.second, chain); });
            if (group == groups.end()) {
                groups.push_back({{sensorChain.first}, &chain});
            } else {
                group->first.push_back(sensorChain.first);
            }
        }
        for (const auto& [sensors, chain] : groups) {
            std::string heading = sensors.size() > 1 ? "  sensors " : "  sensor ";
            for (size_t i = 0; i < sensors.size(); ++i) {
                heading += (i > 0 ? ", " : "") + std::to_string(sensors[i]) + " (" + sensorName(sensors[i]) + ")";
            }
            out << heading << ":\n";
            printChain(out, *chain);
        }
    }
    // Listing cannot fail here, so the exit code is always 0.
    return 0;
}

}  // namespace tqdepth
