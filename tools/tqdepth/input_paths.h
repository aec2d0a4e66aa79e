// Inputs as a user names them: files, directories and globs (quoted, or from a shell that left them
// alone). A directory stands for its files in name order: depth images (.png and .pgm) for image
// inputs, every regular file for raw frames. A glob or directory that yields nothing is refused, so a
// typo never turns into a run over the synthetic sequence or over nothing.
#pragma once

#include <string>
#include <vector>

namespace tqdepth {

enum class InputKind { Images, AnyFile };

// The expanded list, in the order the arguments came; a std::runtime_error when a directory or glob
// yields no input. Names that exist nowhere are kept, so the reader says what is wrong with them.
std::vector<std::string> expandInputPaths(const std::vector<std::string>& arguments, InputKind kind);

}  // namespace tqdepth
