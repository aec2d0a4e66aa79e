/*
 * Starts the tqdepth program from TQ_BIN_DIR as a child process, put behind any launcher words
 * taken from TQ_TOOL_LAUNCHER. The child reads its standard input from /dev/null and writes its
 * standard output and error to two files in the scratch directory. After the child ends, runTool
 * reads both files back into a ToolRun together with how the child ended. linesOf splits captured
 * text so tests can compare it line by line.
 */
#include "run_tool.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tqtest {

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The emulator command line of a cross build (words separated by '|'); empty natively.
std::vector<std::string> launcherWords() {
    std::vector<std::string> words;
    std::istringstream in(TQ_TOOL_LAUNCHER);
    std::string word;
    // Splitting on '|' and dropping empty words means an empty TQ_TOOL_LAUNCHER yields no words,
    // so the program path becomes argv[0]; "a||b" gives the two words "a" and "b".
    while (std::getline(in, word, '|')) {
        if (!word.empty()) {
            words.push_back(word);
        }
    }
    return words;
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& args, const std::string& scratchDir) {
    const std::string program = std::string(TQ_BIN_DIR) + "/tqdepth";
    const std::string outPath = scratchDir + "/.tool_stdout";
    const std::string errPath = scratchDir + "/.tool_stderr";
    // A cross build runs its programs under an emulator: the test is emulated itself, but the kernel
    // would refuse to start the foreign tool program directly.
    const std::vector<std::string> launcher = launcherWords();
    std::vector<char*> argv;
    for (const std::string& word : launcher) {
        // The pointers point into launcher, program and args, which all live until the function
        // returns, so they stay valid through the spawn.
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawnp searches PATH when argv[0] has no slash, so a bare launcher name can be found;
    // with no launcher, argv[0] is the full program path.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    ToolRun run;
    if (spawned != 0) {
        run.err = "cannot start " + program;
        return run;
    }
    int wstatus = 0;
    // The wait is retried only when a signal interrupted it.
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    run.exited = WIFEXITED(wstatus);
    // -1 marks a run that ended by a signal and matches ToolRun's default.
    run.status = run.exited ? WEXITSTATUS(wstatus) : -1;
    run.out = slurp(outPath);
    run.err = slurp(errPath);
    return run;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines are dropped, so "a\n\nb\n" gives two lines.
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace tqtest
