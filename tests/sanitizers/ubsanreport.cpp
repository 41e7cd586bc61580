// SPDX-License-Identifier: GPL-3.0-or-later
// Beside AddressSanitizer, GCC's UndefinedBehaviorSanitizer is a library of its own whose
// log_path setting reaches the other one: its reports always go to standard error, and a child
// whose standard error a test drops would take its report along. The runtime calls this hook
// on every report; it leaves the gist in the folder that ORVALIS_SANITIZER_REPORTS names, beside
// AddressSanitizer's logs, where scripts/sanitize.sh finds it. Linked into every executable of
// the sanitizer build, since only an executable's definition wins over the runtime's own.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

extern "C" void __ubsan_get_current_report_data(const char** kind, const char** message,
                                                const char** file, unsigned* line, unsigned* column,
                                                char** address);

// Called with the runtime's report lock held and the process about to die: no allocation.
extern "C" void __ubsan_on_report()
{
    const char* folder = std::getenv("ORVALIS_SANITIZER_REPORTS");
    if (!folder || !*folder)
        return;
    const char* kind = "";
    const char* message = "";
    const char* file = "";
    unsigned line = 0;
    unsigned column = 0;
    char* address = nullptr;
    __ubsan_get_current_report_data(&kind, &message, &file, &line, &column, &address);

    char path[4096];
    std::snprintf(path, sizeof path, "%s/ubsan.%s.%d", folder, program_invocation_short_name,
                  int(getpid()));
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char text[4096];
    const int length = std::snprintf(text, sizeof text, "%s:%u:%u: runtime error: %s [%s]\n", file,
                                     line, column, message, kind);
    if (length > 0 && ::write(fd, text, std::min(size_t(length), sizeof text - 1)) < 0)
        std::perror("ubsan report");
    ::close(fd);
}
