/*
 * Prints the filter listing: a header with the filter count and the loaded plug-in paths, then one
 * block per registered name. For each name a short-lived filter is created only to read its
 * configuration schema, which printItems lays out as aligned columns. A filter that cannot be
 * created or described is reported on both streams and sets the exit status to 1, and the listing
 * goes on.
 */
#include "commands.h"

#include "filter_catalog.h"
#include "host_handles.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace tqdepth {

namespace {

std::string padded(const std::string& text, size_t width) {
    // Pads up to width but never truncates a longer text.
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// One aligned row per item: name, type, range, step, default, description.
void printItems(std::ostream& out, const std::vector<ConfigItem>& items) {
    if (items.empty()) {
        out << "    (no configuration items)\n";
        return;
    }
    std::vector<std::vector<std::string>> rows;
    for (const ConfigItem& item : items) {
        rows.push_back({item.name, valueTypeName(item.type), configNumber(item.min) + ".." + configNumber(item.max),
                        "step " + configNumber(item.step), "default " + configNumber(item.def)});
    }
    // The early return guarantees rows is not empty, so front() is valid, and every row has the
    // same five cells.
    std::vector<size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        out << "   ";
        for (size_t c = 0; c < rows[r].size(); ++c) {
            // Each cell is padded to its column's widest entry plus one and preceded by a space,
            // so columns stay at least two spaces apart.
            out << ' ' << padded(rows[r][c], widths[c] + 1);
        }
        // The description goes last and unpadded, so a long one does not widen the other columns.
        out << ' ' << items[r].description << '\n';
    }
}

}  // namespace

int listFilters(std::ostream& out) {
    const std::vector<std::string> names = registeredFilterNames();
    const std::vector<std::string> plugins = loadedPluginPaths();
    out << names.size() << " filters; plug-ins loaded: ";
    if (plugins.empty()) {
        out << "none";
    }
    for (size_t i = 0; i < plugins.size(); ++i) {
        out << (i > 0 ? ", " : "") << plugins[i];
    }
    out << "\n";

    int status = 0;
    for (const std::string& name : names) {
        out << "\n" << name << "\n";
        try {
            // FilterPtr deletes the filter once its items are printed, or when configItems throws
            // a HostError that the catch below reports.
            FilterPtr filter(
                hostCall("tq_create_filter", [&](tq_error** e) { return tq_create_filter(name.c_str(), e); }));
            printItems(out, configItems(filter.get()));
        } catch (const HostError& error) {
            // One broken filter should not hide the others, but the listing is then incomplete.
            out << "    (cannot be created: " << error.hostMessage() << ")\n";
            std::cerr << "tqdepth: filter " << name << " cannot be created: " << error.hostMessage() << "\n";
            status = 1;
        }
    }
    return status;
}

}  // namespace tqdepth
