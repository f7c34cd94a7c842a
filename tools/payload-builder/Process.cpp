/*
 * Spawns a program by its path, without searching PATH, with standard output sent to /dev/null,
 * and waits for it with wait4 to collect its resource usage.
 */
#include "Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int RunQuietly(std::vector<std::string> args, rusage* usage) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child;
    int status = 0;
    rusage used{};
    bool ran = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
               wait4(child, &status, 0, &used) == child;
    posix_spawn_file_actions_destroy(&actions);
    if (usage)
        *usage = used;
    // -1 also covers a child ended by a signal.
    return ran && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
