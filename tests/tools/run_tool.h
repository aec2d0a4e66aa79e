// Runs the built tqdepth program with its standard output and error captured, as a user would see them.
#pragma once

#include <string>
#include <vector>

namespace tqtest {

struct ToolRun {
    bool exited = false;  // false: killed by a signal (a crash)
    int status = -1;      // exit status when exited
    std::string out;
    std::string err;
};

// Runs TQ_BIN_DIR/tqdepth with args; scratchDir holds the capture files.
ToolRun runTool(const std::vector<std::string>& args, const std::string& scratchDir);

// The non-empty lines of a text.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace tqtest
