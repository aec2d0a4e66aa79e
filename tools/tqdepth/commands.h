// The commands of tqdepth. Each writes its report to out and returns the exit status; failures
// that end a command are thrown as exceptions whose text is the one line the user sees.
#pragma once

#include "chain_options.h"
#include "codec_options.h"
#include "options.h"

#include <ostream>

namespace tqdepth {

int listFilters(std::ostream& out);
int runFilter(const Options& options, std::ostream& out);
int listDevices(std::ostream& out);
int runChain(const ChainOptions& options, std::ostream& out);
int runCodec(const CodecOptions& options, std::ostream& out);

}  // namespace tqdepth
