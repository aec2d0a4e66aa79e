// A fresh directory per test, removed afterwards, so tests can run in parallel and leave nothing behind.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tqtest {

// Owns a directory under the system temp directory, named after this process and the current test.
// It must be constructed while a test is running, because the constructor reads the current test's
// info.
class ScratchDir {
public:
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Names of parameterized tests contain '/', which would otherwise create nested
        // directories; for example, suite "A/B" and test "c/0" give "A_B_c_0".
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        // The process id keeps the same test run in separate processes in separate directories.
        path_ = std::filesystem::temp_directory_path() / ("tqdepth_" + std::to_string(::getpid()) + "_" + name);
        // Anything left at the path is removed before the directory is created again.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        // The overload that does not throw is used here, because a destructor must not throw.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // dir / "in/x.png" yields a string, ready to go straight into the tool's argument lists.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // On failure, ASSERT_TRUE in a void helper ends only this function; the calling test keeps
    // running.
    ASSERT_TRUE(out.good()) << path;
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    writeBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tqtest
