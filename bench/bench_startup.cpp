// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up against a bare Qt window: fork to the first map of the program's
// main window and to its first paint, and the same for a one-label Qt window
// built with the benchmarks, started in turn in the same run.
//
//   bench_startup PROGRAM BARE [N]   - one warm round, then N rounds (default
//                                      15) of PROGRAM and BARE in turn, the
//                                      order swapped every round; prints for
//                                      each the medians in milliseconds from
//                                      the fork to its first window on the
//                                      server, to the creation of the window
//                                      that maps, to the map and to the first
//                                      paint, then the ratios of the last two
//
// The watch is outside both programs and the same for both: a client of the
// X server of its own that follows the root window's children. A top-level
// window's creation, map and destruction reach it as events of the root; a
// damage object on each new top-level window reports the first drawing in
// it after the map. Without a window manager (Xvfb as bench/run.sh starts
// it) a top-level window is a child of the root. Each child is killed once
// its window has been drawn, and the next starts when its windows are gone,
// so that no run shares the server with the one before.
//
// The children run with a settings folder of their own, holding no settings
// file, and with a "word" first on PATH that exits at once. The program opens
// the link to the word processor when its window is first activated, which
// on Xvfb comes after the first paint, so the link is outside both measures;
// but on a session bus where nobody answers it starts "word", and without the
// stand-in it would find the companion built next to it (the program puts
// libexec/orvalis on PATH), which starts the office and would weigh on every
// run after it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto RunTimeout = std::chrono::seconds(20);

double msSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// From the fork: the program's first window on the server (the one its
// QApplication makes when it connects), the creation of the window that maps
// first, its map, the first drawing in it.
struct Times {
    double connect = 0;
    double create = 0;
    double map = 0;
    double paint = 0;
};

class Watch {
public:
    bool open()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            std::fprintf(stderr, "bench_startup: no X display\n");
            return false;
        }
        const xcb_query_extension_reply_t* damage =
            xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present) {
            std::fprintf(stderr, "bench_startup: the X server has no DAMAGE extension\n");
            return false;
        }
        m_damageEvent = damage->first_event;
        free(xcb_damage_query_version_reply(m_connection,
                                            xcb_damage_query_version(m_connection, 1, 1), nullptr));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_void_cookie_t select =
            xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, select)) {
            free(error);
            std::fprintf(stderr, "bench_startup: cannot watch the root window\n");
            return false;
        }
        return true;
    }

    ~Watch()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    // Starts the program and waits for its first map and the first drawing
    // in the mapped window.
    std::optional<Times> run(const std::string& program)
    {
        m_windows.clear();
        m_mapped = XCB_NONE;
        std::optional<Clock::time_point> connected;
        std::map<xcb_window_t, Clock::time_point> created;
        std::optional<Clock::time_point> mapped;
        std::optional<Clock::time_point> painted;
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        const Clock::time_point start = Clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
            std::fprintf(stderr, "bench_startup: cannot start %s\n", program.c_str());
            return std::nullopt;
        }
        while (!painted && Clock::now() - start < RunTimeout) {
            xcb_generic_event_t* event = waitForEvent();
            if (!event)
                break;
            const Clock::time_point now = Clock::now();
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                auto* create = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (create->parent == m_root) {
                    track(create->window);
                    created.emplace(create->window, now);
                    if (!connected)
                        connected = now;
                }
            } else if (type == XCB_MAP_NOTIFY) {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!mapped && m_windows.count(map->window) && !map->override_redirect) {
                    mapped = now;
                    m_mapped = map->window;
                }
            } else if (type == m_damageEvent + XCB_DAMAGE_NOTIFY) {
                auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                if (mapped && damage->drawable == m_mapped)
                    painted = now;
            }
            free(event);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        waitForDestruction();
        if (!painted) {
            std::fprintf(stderr, "bench_startup: %s drew no window\n", program.c_str());
            return std::nullopt;
        }
        return Times{msSince(start, *connected), msSince(start, created.at(m_mapped)),
                     msSince(start, *mapped), msSince(start, *painted)};
    }

private:
    // A damage object that reports every drawing, so that the first after
    // the map is seen even if the window was drawn in before.
    void track(xcb_window_t window)
    {
        const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
        xcb_damage_create(m_connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(m_connection);
        m_windows.insert(window);
    }

    xcb_generic_event_t* waitForEvent()
    {
        xcb_generic_event_t* event = xcb_wait_for_event(m_connection);
        if (!event)
            std::fprintf(stderr, "bench_startup: the X connection broke\n");
        return event;
    }

    // The killed child's windows go with its connection; the damage objects
    // go with their windows.
    void waitForDestruction()
    {
        const Clock::time_point start = Clock::now();
        while (!m_windows.empty() && Clock::now() - start < RunTimeout) {
            xcb_generic_event_t* event = waitForEvent();
            if (!event)
                return;
            if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY)
                m_windows.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            free(event);
        }
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_mapped = XCB_NONE;
    uint8_t m_damageEvent = 0;
    std::set<xcb_window_t> m_windows;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A folder with an empty settings folder and a "word" that exits at once.
std::optional<std::filesystem::path> prepareEnvironment()
{
    char pattern[] = "/tmp/bench_startup.XXXXXX";
    if (!mkdtemp(pattern))
        return std::nullopt;
    const std::filesystem::path dir(pattern);
    std::error_code error;
    std::filesystem::create_directory(dir / "bin", error);
    std::filesystem::create_directory(dir / "config", error);
    std::filesystem::create_symlink("/bin/true", dir / "bin" / "word", error);
    if (error)
        return std::nullopt;
    const char* path = getenv("PATH");
    setenv("PATH", ((dir / "bin").string() + ":" + (path ? path : "")).c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    return dir;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_startup PROGRAM BARE [N]\n");
        return 2;
    }
    const std::string programs[2] = {argv[1], argv[2]};
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 15;
    const auto dir = prepareEnvironment();
    if (!dir) {
        std::fprintf(stderr, "bench_startup: no temporary folder\n");
        return 1;
    }
    Watch watch;
    if (!watch.open())
        return 1;
    std::vector<Times> times[2];
    for (int round = 0; round <= rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (round + turn) % 2;
            const std::optional<Times> run = watch.run(programs[which]);
            if (!run)
                return 1;
            if (round > 0) // the first round only warms the caches
                times[which].push_back(*run);
        }
    }
    std::filesystem::remove_all(*dir);
    // One line per program, then the ratios.
    const char* names[2] = {"program", "bare window"};
    double medians[2][4];
    for (int which = 0; which < 2; ++which) {
        std::vector<double> columns[4];
        for (const Times& t : times[which]) {
            columns[0].push_back(t.connect);
            columns[1].push_back(t.create);
            columns[2].push_back(t.map);
            columns[3].push_back(t.paint);
        }
        for (int column = 0; column < 4; ++column)
            medians[which][column] = median(columns[column]);
        std::printf("startup %-11s connect %5.1f  window %5.1f  map %5.1f  first paint %5.1f ms\n",
                    names[which], medians[which][0], medians[which][1], medians[which][2],
                    medians[which][3]);
    }
    std::printf("startup ratio to the bare window: map %.2f, first paint %.2f "
                "(medians of %d runs each, after a warm round)\n",
                medians[0][2] / medians[1][2], medians[0][3] / medians[1][3], rounds);
    return 0;
}
