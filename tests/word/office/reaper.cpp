// SPDX-License-Identifier: GPL-3.0-or-later
// Runs an office test and ends every process it leaves behind, also when the
// test is killed. ctest ends a test that times out with SIGKILL to its process
// group, but an office is started detached (Qt's startDetached gives it a
// session of its own) and outlives the test, its bus and its X server.
//
//   reaper COMMAND [ARGUMENT]...
//
// The process that ctest starts forks a guard in a session of its own, which
// the group kill misses. The guard is a child subreaper, so that whatever the
// command starts detached becomes its child instead of init's, and it runs
// the command. When the command ends, or when the first process dies (killed
// by ctest; the guard hears of it through its parent-death signal), the guard
// kills every process left under it and passes the command's exit status on.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t parentGone = 0;

void onParentGone(int)
{
    parentGone = 1;
}

// The processes whose parent is in the set, and theirs, read from /proc.
std::set<pid_t> descendants(pid_t root)
{
    std::set<pid_t> found{root};
    for (bool grew = true; grew;) {
        grew = false;
        DIR* proc = ::opendir("/proc");
        if (!proc)
            break;
        while (const dirent* entry = ::readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (*end != '\0' || pid <= 0 || found.count(pid))
                continue;
            const std::string path = std::string("/proc/") + entry->d_name + "/stat";
            FILE* stat = std::fopen(path.c_str(), "r");
            if (!stat)
                continue;
            // "pid (name) state ppid": the name may hold spaces and parentheses.
            char line[1024] = {};
            const size_t length = std::fread(line, 1, sizeof line - 1, stat);
            std::fclose(stat);
            line[length] = '\0';
            const char* close = std::strrchr(line, ')');
            char state = 0;
            long parent = 0;
            if (close && std::sscanf(close + 1, " %c %ld", &state, &parent) == 2 &&
                found.count(parent)) {
                found.insert(pid);
                grew = true;
            }
        }
        ::closedir(proc);
    }
    found.erase(root);
    return found;
}

// Kills until nothing is left: a killed process's orphans come to us as well.
void killAllBelow(pid_t self)
{
    for (int round = 0; round < 200; ++round) {
        const std::set<pid_t> left = descendants(self);
        if (left.empty())
            return;
        for (const pid_t pid : left)
            ::kill(pid, SIGKILL);
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        ::usleep(20000);
    }
}

int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

int guard(pid_t first, char** command)
{
    ::setsid();
    // Whoever read our output (ctest, QProcess) may be gone with the first
    // process: a word on stderr must not end the guard before its work.
    ::signal(SIGPIPE, SIG_IGN);
    struct sigaction action = {};
    action.sa_handler = onParentGone;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGUSR1);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    if (::getppid() != first) // gone before we asked to hear of it
        parentGone = 1;

    const pid_t test = parentGone ? -1 : ::fork();
    if (test == 0) {
        ::prctl(PR_SET_PDEATHSIG, 0);
        ::execvp(command[0], command);
        std::perror("reaper: cannot run the test");
        ::_exit(127);
    }
    // Looked at now and then rather than waited for: a signal that comes
    // between a look at the flag and a blocking wait would be missed.
    int code = 1;
    while (test > 0) {
        int status = 0;
        const pid_t ended = ::waitpid(-1, &status, WNOHANG);
        if (ended == test) {
            code = exitCodeOf(status);
            break;
        }
        if (ended < 0 && errno == ECHILD)
            break;
        if (ended > 0)
            continue;
        if (parentGone || ::getppid() != first) {
            parentGone = 1;
            break;
        }
        ::usleep(20000);
    }
    killAllBelow(::getpid());
    if (parentGone)
        std::fputs("reaper: the test was killed; ended what it left\n", stderr);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: reaper COMMAND [ARGUMENT]...\n", stderr);
        return 2;
    }
    const pid_t first = ::getpid();
    const pid_t guardian = ::fork();
    if (guardian < 0) {
        std::perror("reaper: fork");
        return 1;
    }
    if (guardian == 0)
        ::_exit(guard(first, argv + 1));
    int status = 0;
    while (::waitpid(guardian, &status, 0) < 0 && errno == EINTR) {
    }
    return exitCodeOf(status);
}
