// tqdepth: runs any filter the host can create, or a device's filter chain, over depth images or a
// synthetic sequence, and writes the results (and, on request, side-by-side previews) for inspection.
#include "chain_options.h"
#include "commands.h"
#include "options.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <string>

namespace {

// Failures are reported as exactly one line, whatever text the host or a plug-in put in its message.
void reportFailure(const std::string& message, const char* hint) {
    std::string line = message;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::cout.flush();
    std::cerr << "tqdepth: " << line << hint << "\n";
}

// The whole usage text: the filter commands, the device commands, the codec commands, the disparity options.
void printUsage(std::ostream& out) {
    out << tqdepth::usageText() << tqdepth::chainUsageText() << tqdepth::codecUsageText() << "\n"
        << tqdepth::disparityUsageText();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (tqdepth::isCodecCommand(argc, argv)) {
            const tqdepth::CodecOptions codec = tqdepth::parseCodecOptions(argc, argv);
            if (codec.helpRequested) {
                printUsage(std::cout);
                return 0;
            }
            return tqdepth::runCodec(codec, std::cout);
        }
        if (tqdepth::isChainCommand(argc, argv)) {
            const tqdepth::ChainOptions chain = tqdepth::parseChainOptions(argc, argv);
            if (chain.helpRequested) {
                printUsage(std::cout);
                return 0;
            }
            return chain.command == tqdepth::ChainCommand::Devices ? tqdepth::listDevices(std::cout)
                                                                   : tqdepth::runChain(chain, std::cout);
        }
        const tqdepth::Options options = tqdepth::parseOptions(argc, argv);
        switch (options.command) {
            case tqdepth::Command::Usage:
                printUsage(options.helpRequested ? std::cout : std::cerr);
                return options.helpRequested ? 0 : 2;
            case tqdepth::Command::Filters:
                return tqdepth::listFilters(std::cout);
            case tqdepth::Command::Run:
                return tqdepth::runFilter(options, std::cout);
        }
    } catch (const tqdepth::UsageError& error) {
        reportFailure(error.what(), " (see tqdepth --help)");
        return 2;
    } catch (const std::exception& error) {
        reportFailure(error.what(), "");
        return 1;
    } catch (...) {
        reportFailure("unexpected failure", "");
        return 1;
    }
    return 1;
}
