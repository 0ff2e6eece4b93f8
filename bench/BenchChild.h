// Runs a measurement in a child process of its own (fork), so that no run
// finds the tables an earlier one filled, and hands its figure back through
// a pipe.
#pragma once

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace benchchild {

// The figure fn gives in a child process; negative on failure.
inline double inChild(const std::function<double()> &fn)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const double v = fn();
        if (write(fds[1], &v, sizeof v) != sizeof v)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    double v = -1;
    if (pid < 0 || read(fds[0], &v, sizeof v) != sizeof v)
        v = -1;
    close(fds[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return v;
}

}  // namespace benchchild
