// Running a program as a child process for tests that need more than QProcess gives: its
// process id while it runs, its end by a signal, or a terminal as its standard error.
#pragma once

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace test_support {

struct ChildProcess {
    pid_t Pid = -1;
    int Output = -1; // the read end of its standard output; the caller closes it
};

// Starts arguments[0] with the arguments; its standard input is /dev/null (or inputFd), its
// standard output a pipe, its standard error errorFd (inherited when -1). extraEnvironment
// entries ("NAME=value") come before, and so win over, the test's own environment.
inline ChildProcess StartChild(const std::vector<std::string>& arguments,
    const std::vector<std::string>& extraEnvironment = {}, int errorFd = -1, int inputFd = -1) {
    ChildProcess child;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (errorFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : extraEnvironment)
        envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e != nullptr; ++e)
        envp.push_back(*e);
    envp.push_back(nullptr);
    // The child starts with the default action for the signals tests send, whatever the test
    // runner was started with (a background job ignores SIGINT, say).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&defaults, signalNumber);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const int failed = posix_spawn(&child.Pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (failed != 0) {
        close(pipeFds[0]);
        child.Pid = -1;
        return child;
    }
    child.Output = pipeFds[0];
    return child;
}

// Reads one line ('\n' not included) from fd; empty at the end.
inline std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// Waits for the child to end; its wait status (WIFSIGNALED and so on apply).
inline int WaitForChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return status;
}

} // namespace test_support
