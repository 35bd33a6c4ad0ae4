// Files that must not outlive an interrupted process: a registry of paths that handlers for
// SIGINT, SIGTERM and SIGHUP remove before the process ends by the same signal.
//
// The handlers only read the registry, without locks, and unlink, both safe inside a signal
// handler; they act on no path that another thread is writing at that moment. A path is
// registered before its file is created and unregistered once the file is gone or has been
// renamed to its destination, so an interruption at any moment leaves nothing behind.
// Registration is thread-safe; at most RegistryCapacity paths are registered at once.
//
// Other threads go on running while a handler removes the files. So that none of them creates
// a file the handler has already passed, or fails because its file was removed under it,
// creating and renaming a registered file happen inside a RegisteredFileChange: a handler
// waits for those under way, and none begins after it.
#pragma once

#include <csignal>
#include <string>

namespace platform {

inline constexpr int RegistryCapacity = 4096;

// Installs the handlers, once per process (later calls do nothing). A signal whose action
// is not the default one (ignored, as under nohup, or handled by the program) keeps it.
// After removing the registered files a handler restores the default action and raises the
// signal again, so the process ends as that signal would have ended it (a shell reports
// 130, 143 or 129).
void RemoveRegisteredFilesOnSignal();

// For code that runs inside a program it does not own, such as the converter library, which
// carries its own copy of this registry: for the life of the scope, handlers of this copy run
// first on SIGINT, SIGTERM and SIGHUP, remove the files registered here, then do what was
// there before (the program's own handler, or the default action). A signal the program
// ignores stays ignored. Scopes may nest and overlap on several threads; the last one to end
// puts the previous actions back.
class SignalCleanupScope {
public:
    SignalCleanupScope();
    ~SignalCleanupScope();
    SignalCleanupScope(const SignalCleanupScope&) = delete;
    SignalCleanupScope& operator=(const SignalCleanupScope&) = delete;
};

// Creating or renaming a registered file on this thread, made whole before any handler removes
// the files. While it lives the three signals wait on this thread, so a handler never runs
// here to wait for itself; a handler elsewhere waits for it (two seconds at most) before
// removing anything. Once a handler has begun, the change must not be made: when the process
// is ending by that signal the constructor does not return (the thread waits for the end, and
// reports no failure the ending caused); otherwise, while a SignalCleanupScope's handler hands
// the signal to the program, Refused() is true.
class RegisteredFileChange {
public:
    RegisteredFileChange();
    ~RegisteredFileChange();
    RegisteredFileChange(const RegisteredFileChange&) = delete;
    RegisteredFileChange& operator=(const RegisteredFileChange&) = delete;

    bool Refused() const { return refused_; }

private:
    sigset_t savedMask_ {};
    bool refused_ = false;
};

// Calls visit with a copy of each registered path, as the handlers do before unlinking it:
// a path that a thread is registering or unregistering meanwhile is skipped, never read in
// part. Safe inside a signal handler when visit is.
void ForEachRegisteredPath(void (*visit)(const char* path));

// A path registered with the handlers for as long as this object lives. Registered() is
// false when the registry was full, there was no memory for the path, or the path is too long
// for the system (PATH_MAX) to create: the file is then not removed on a signal.
class SignalRemovedPath {
public:
    explicit SignalRemovedPath(const std::string& path);
    ~SignalRemovedPath();
    SignalRemovedPath(const SignalRemovedPath&) = delete;
    SignalRemovedPath& operator=(const SignalRemovedPath&) = delete;

    bool Registered() const { return slot_ >= 0; }

private:
    int slot_ = -1;
};

} // namespace platform
