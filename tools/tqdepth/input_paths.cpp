/*
 * Turns each input argument into file paths. A directory becomes its wanted files in name order. A
 * pattern that names no existing path becomes its wanted matches. Anything else is kept as given.
 * InputKind decides what is wanted: any regular file, or only .png and .pgm names in any letter
 * case. A directory or pattern that yields nothing throws, so a mistyped one stops the run.
 */
#include "input_paths.h"

#include <glob.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace tqdepth {

namespace fs = std::filesystem;

namespace {

bool isImageName(const fs::path& path) {
    std::string extension = path.extension().string();
    // Each byte is lower-cased through unsigned char, so "IMG.PNG" and "a.Pgm" both count as
    // images.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png" || extension == ".pgm";
}

bool wanted(const fs::path& path, InputKind kind) {
    std::error_code error;
    return fs::is_regular_file(path, error) && (kind == InputKind::AnyFile || isImageName(path));
}

const char* wantedText(InputKind kind) {
    return kind == InputKind::AnyFile ? "no files" : "no .png or .pgm depth images";
}

std::vector<std::string> directoryInputs(const std::string& dir, InputKind kind) {
    std::vector<std::string> found;
    std::error_code error;
    // The error_code overloads keep iteration from throwing. A failure ends the loop and is
    // reported below with the directory named.
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (wanted(it->path(), kind)) {
            found.push_back(it->path().string());
        }
    }
    if (error) {
        throw std::runtime_error(dir + ": cannot list the directory: " + error.message());
    }
    if (found.empty()) {
        throw std::runtime_error(dir + ": the directory holds " + wantedText(kind));
    }
    // directory_iterator gives no set order, so the names are sorted to keep the frame order
    // stable.
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> globInputs(const std::string& pattern, InputKind kind) {
    glob_t matches{};
    // Any nonzero status, including no match, leaves found empty and ends in the refusal below;
    // globfree is called either way.
    const int status = ::glob(pattern.c_str(), 0, nullptr, &matches);
    std::vector<std::string> found;
    if (status == 0) {
        for (size_t i = 0; i < matches.gl_pathc; ++i) {
            if (wanted(matches.gl_pathv[i], kind)) {
                found.push_back(matches.gl_pathv[i]);
            }
        }
    }
    ::globfree(&matches);
    if (found.empty()) {
        throw std::runtime_error("'" + pattern + "' matches " + wantedText(kind));
    }
    return found;  // glob sorts its matches
}

}  // namespace

std::vector<std::string> expandInputPaths(const std::vector<std::string>& arguments, InputKind kind) {
    std::vector<std::string> inputs;
    for (const std::string& argument : arguments) {
        std::error_code error;
        std::vector<std::string> expanded;
        if (fs::is_directory(argument, error)) {
            expanded = directoryInputs(argument, kind);
        } else if (!fs::exists(argument, error) && argument.find_first_of("*?[") != std::string::npos) {
            expanded = globInputs(argument, kind);
        } else {
            expanded = {argument};
        }
        inputs.insert(inputs.end(), expanded.begin(), expanded.end());
    }
    return inputs;
}

}  // namespace tqdepth
