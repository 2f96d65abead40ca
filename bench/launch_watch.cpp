// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Starts a program on the X display and measures it from outside:
//
//   map_ms    process start (just before posix_spawn) to the first MapNotify of
//             a top-level window whose _NET_WM_PID is the new process;
//   paint_ms  process start to the first DAMAGE report on that window, i.e.
//             the first frame the program put on the screen (and the CPU
//             time the process had used by then, from /proc/<pid>/stat);
//   memory    VmHWM, VmRSS (and its anonymous / file parts) a few seconds
//             after the first frame;
//   cpu       optionally, after focusing the window and sending keys with
//             xdotool, utime + stime from /proc/<pid>/stat over a window of
//             S seconds, as % of one core (plus the same from the threads'
//             schedstat in nanoseconds, and voluntary context switches).
//
// Prints one line of key=value pairs on stdout and exits 0, or says what went
// wrong on stderr and exits 1.
//
//   bench_launch [--settle S] [--type TEXT] [--keys SEQ] [--cpu S]
//                [--timeout S] -- program [args...]

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "bench_launch: %s\n", what.c_str());
    std::exit(1);
}

// Windows of other clients can vanish at any moment; their errors are expected.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

struct Options {
    double settle = 3.0;
    double timeout = 30.0;
    double cpu = 0.0;
    std::string type;
    std::string keys;
    std::vector<char*> argv;
};

Options Parse(int argc, char** argv) {
    Options o;
    int i = 1;
    auto value = [&](const char* name) -> std::string {
        if (i + 1 >= argc)
            Fail(std::string("missing value after ") + name);
        return argv[++i];
    };
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--settle")
            o.settle = std::stod(value("--settle"));
        else if (a == "--timeout")
            o.timeout = std::stod(value("--timeout"));
        else if (a == "--cpu")
            o.cpu = std::stod(value("--cpu"));
        else if (a == "--type")
            o.type = value("--type");
        else if (a == "--keys")
            o.keys = value("--keys");
        else if (a == "--") {
            ++i;
            break;
        } else
            Fail("unknown option " + a);
    }
    for (; i < argc; ++i)
        o.argv.push_back(argv[i]);
    if (o.argv.empty())
        Fail("no program given");
    o.argv.push_back(nullptr);
    return o;
}

long WindowPid(Display* dpy, Window w) {
    static const Atom netWmPid = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

std::map<std::string, long> StatusKb(pid_t pid) {
    std::map<std::string, long> out;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, colon);
        if (key == "VmHWM" || key == "VmRSS" || key == "RssAnon" || key == "RssFile" ||
            key == "RssShmem" || key == "Threads")
            out[key] = std::atol(line.c_str() + colon + 1);
    }
    return out;
}

struct CpuSample {
    double wall = 0;         // seconds, monotonic
    long long ticks = 0;     // utime + stime, clock ticks
    long long runNs = 0;     // sum of the live threads' run time
    long long voluntary = 0; // sum of the live threads' voluntary switches
    int threads = 0;
};

CpuSample SampleCpu(pid_t pid) {
    CpuSample s;
    s.wall = Now();
    const std::string base = "/proc/" + std::to_string(pid);
    {
        std::ifstream in(base + "/stat");
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto close = all.rfind(')');
        if (close == std::string::npos)
            Fail("cannot read " + base + "/stat");
        std::istringstream rest(all.substr(close + 2));
        std::string field;
        // Fields from 3 (state) on; utime and stime are fields 14 and 15.
        long long utime = 0, stime = 0;
        for (int n = 3; n <= 15 && rest >> field; ++n) {
            if (n == 14)
                utime = std::atoll(field.c_str());
            if (n == 15)
                stime = std::atoll(field.c_str());
        }
        s.ticks = utime + stime;
    }
    if (DIR* dir = opendir((base + "/task").c_str())) {
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            const std::string task = base + "/task/" + e->d_name;
            std::ifstream sched(task + "/schedstat");
            long long run = 0;
            if (sched >> run)
                s.runNs += run;
            std::ifstream status(task + "/status");
            std::string line;
            while (std::getline(status, line))
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                    s.voluntary += std::atoll(line.c_str() + 24);
            ++s.threads;
        }
        closedir(dir);
    }
    return s;
}

// A hash of what the window shows, to tell whether it changed.
std::uint64_t WindowHash(Display* dpy, Window w) {
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(dpy, w, &attrs))
        return 0;
    XImage* image = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(attrs.width),
                              static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
    if (!image)
        return 0;
    std::uint64_t h = 1469598103934665603ull;
    const std::size_t bytes =
        static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(image->height);
    for (std::size_t i = 0; i < bytes; ++i) {
        h ^= static_cast<unsigned char>(image->data[i]);
        h *= 1099511628211ull;
    }
    XDestroyImage(image);
    return h;
}

int RunXdotool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        Fail("cannot start xdotool");
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Watch {
public:
    Watch() {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_)
            Fail("cannot open the display");
        XSetErrorHandler(IgnoreErrors);
        int error = 0;
        if (!XDamageQueryExtension(dpy_, &damageEvent_, &error))
            Fail("the X server has no DAMAGE extension");
        XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
        XSync(dpy_, False);
    }

    void Start(const Options& o) {
        start_ = Now();
        // desk_phases reads the start time to tell the time before its main().
        setenv("BENCH_SPAWN_MONO_NS", std::to_string(static_cast<long long>(start_ * 1e9)).c_str(),
               1);
        if (posix_spawn(&pid_, o.argv[0], nullptr, nullptr, o.argv.data(), environ) != 0)
            Fail(std::string("cannot start ") + o.argv[0]);
    }

    // Handles X events until the deadline, or until the first frame when
    // untilPainted.
    void Pump(double deadline, bool untilPainted) {
        for (;;) {
            while (XPending(dpy_)) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                Handle(ev);
            }
            if (untilPainted && paint_ > 0)
                return;
            const double left = deadline - Now();
            if (left <= 0)
                return;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                Fail("the program ended early");
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&p, 1, std::min(100, static_cast<int>(left * 1000) + 1));
        }
    }

    void Focus() {
        XRaiseWindow(dpy_, main_);
        XSetInputFocus(dpy_, main_, RevertToPointerRoot, CurrentTime);
        XSync(dpy_, False);
    }

    void Stop() {
        kill(pid_, SIGTERM);
        for (int i = 0; i < 300; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                return;
            usleep(10000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

    Display* dpy_ = nullptr;
    pid_t pid_ = 0;
    double start_ = 0, map_ = 0, paint_ = 0;
    Window main_ = 0;
    int extraMaps_ = 0;
    CpuSample cpuAtPaint_;

private:
    void Handle(const XEvent& ev) {
        const double t = Now();
        if (ev.type == CreateNotify) {
            // Damage is watched from the window's creation, so that a frame
            // drawn right after the map cannot slip past.
            const Window w = ev.xcreatewindow.window;
            damages_[w] = XDamageCreate(dpy_, w, XDamageReportNonEmpty);
        } else if (ev.type == MapNotify) {
            const Window w = ev.xmap.window;
            if (WindowPid(dpy_, w) != pid_)
                return;
            if (!main_) {
                main_ = w;
                map_ = t;
            } else if (w != main_) {
                ++extraMaps_;
            }
        } else if (ev.type == damageEvent_ + XDamageNotify) {
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(ev);
            XDamageSubtract(dpy_, d.damage, None, None);
            if (main_ && d.drawable == main_ && paint_ == 0) {
                paint_ = t;
                cpuAtPaint_ = SampleCpu(pid_);
            }
        }
    }

    int damageEvent_ = 0;
    std::map<Window, Damage> damages_;
};

} // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    Watch watch;
    watch.Start(o);
    watch.Pump(watch.start_ + o.timeout, true);
    if (!watch.paint_) {
        watch.Stop();
        Fail(watch.main_ ? "the window was mapped but never drawn" : "no window was mapped");
    }

    watch.Pump(watch.paint_ + o.settle, false);
    const auto early = StatusKb(watch.pid_);

    std::printf("pid=%d map_ms=%.2f paint_ms=%.2f cpu_to_paint_ms=%.0f hwm_kb=%ld rss_kb=%ld "
                "anon_kb=%ld file_kb=%ld "
                "shmem_kb=%ld threads=%ld",
                static_cast<int>(watch.pid_), (watch.map_ - watch.start_) * 1e3,
                (watch.paint_ - watch.start_) * 1e3,
                static_cast<double>(watch.cpuAtPaint_.ticks) * 1e3 /
                    static_cast<double>(sysconf(_SC_CLK_TCK)),
                early.at("VmHWM"), early.at("VmRSS"), early.at("RssAnon"), early.at("RssFile"),
                early.at("RssShmem"), early.at("Threads"));

    if (o.cpu > 0) {
        watch.Focus();
        watch.Pump(Now() + 0.3, false);
        if (!o.type.empty() && RunXdotool({"type", "--delay", "60", o.type}) != 0)
            Fail("xdotool type failed");
        if (!o.keys.empty() && RunXdotool({"key", "--clearmodifiers", o.keys}) != 0)
            Fail("xdotool key failed");
        // The start of the run has settled before the window opens.
        watch.Pump(Now() + 0.5, false);
        const std::uint64_t before = WindowHash(watch.dpy_, watch.main_);
        const CpuSample a = SampleCpu(watch.pid_);
        watch.Pump(a.wall + o.cpu, false);
        const CpuSample b = SampleCpu(watch.pid_);
        const std::uint64_t after = WindowHash(watch.dpy_, watch.main_);
        const auto late = StatusKb(watch.pid_);
        const double wall = b.wall - a.wall;
        const double cpu =
            static_cast<double>(b.ticks - a.ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
        std::printf(" cpu_window_s=%.2f cpu_pct=%.4f cpu_sched_pct=%.4f wakeups_per_s=%.2f "
                    "cpu_threads=%d display_changed=%d hwm_end_kb=%ld rss_end_kb=%ld",
                    wall, 100.0 * cpu / wall,
                    100.0 * static_cast<double>(b.runNs - a.runNs) * 1e-9 / wall,
                    static_cast<double>(b.voluntary - a.voluntary) / wall, b.threads,
                    before != after ? 1 : 0, late.at("VmHWM"), late.at("VmRSS"));
    }
    std::printf(" extra_windows=%d\n", watch.extraMaps_);
    std::fflush(stdout);
    watch.Stop();
    return 0;
}
