#pragma once
// The real program run from a test: on a command file with no one to answer
// and a time limit, or started on its own for the test to signal and wait for.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/test_paths.h"

extern char **environ;

namespace zelkprocess {

struct Outcome {
    int status = -1;  // the exit status; 124 when timeout had to end it, -1 when a signal did
    std::string err;
};

// The program on a command file from the root folder, messages on standard
// error, no display, settings in `dir`/config; standard error in `dir`/err.txt.
inline Outcome runCommandFile(const std::string &dir, const std::string &file, int seconds = 60,
                              const std::string &extraArguments = "") {
    const std::string cmd = "cd / && XDG_CONFIG_HOME='" + dir + "/config' ZELK_MESSAGES=stderr QT_QPA_PLATFORM=offscreen " +
                            "timeout -k 5 " + std::to_string(seconds) + " '" + testpaths::binDir() + "/zelk' " +
                            extraArguments + "'" + file + "' 2>'" + dir + "/err.txt'";
    const int rc = std::system(cmd.c_str());
    Outcome r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.err = testpaths::readFile(dir + "/err.txt");
    return r;
}

// The program started on its own, with these settings for the environment and
// standard error into `err`; the process is its caller's to end.
inline pid_t spawnZelk(const std::vector<std::string> &args, const std::vector<std::string> &settings,
                       const std::string &err) {
    const std::string zelk = testpaths::binDir() + "/zelk";
    std::vector<std::string> env = settings;
    // What the test sets, or leaves out, is not taken from the caller's environment.
    auto isSet = [](const std::string &v) {
        for (const char *name : {"XDG_CONFIG_HOME=", "QT_QPA_PLATFORM=", "ZELK_MESSAGES="})
            if (v.rfind(name, 0) == 0) return true;
        return false;
    };
    for (char **e = environ; *e; ++e)
        if (!isSet(*e)) env.emplace_back(*e);
    std::vector<char *> envp;
    for (auto &v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore = {zelk};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    if (posix_spawn(&pid, zelk.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Sends the signal and waits up to `limit` for the end; -1 when the program
// had to be killed.
inline int signalAndWait(pid_t pid, int signal = SIGTERM,
                         std::chrono::milliseconds limit = std::chrono::milliseconds(1000)) {
    if (kill(pid, signal) != 0) return -1;
    const auto sent = std::chrono::steady_clock::now();
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - sent < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return status;
}

}  // namespace zelkprocess
