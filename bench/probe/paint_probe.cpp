// SPDX-License-Identifier: GPL-3.0-or-later
// Times a windowed program from outside, as a user sees it: it starts the program and watches the
// X server's screen until the program's picture is there, pixel for pixel, then drives it with
// synthetic clicks and keys and watches for the windows that answer. Nothing in the program under
// test takes part. Figures go to standard output, one "name value" pair a line:
//   first_paint_ms   exec to the first frame that shows the whole main picture
//   first_paint_cpu_ms  the CPU time the program's threads had used by then, steadier than the
//                    wall time on a busy machine
//   startup_hwm_kib  the process's VmHWM once the first paint has settled
//   open_ms          click to the first frame of the opened window that shows its picture
//   reopen_ms        the same for the next opening, after Esc closed the first (one per reopen)
//   visited_hwm_kib  VmHWM after opening and closing a window at every --visit point in turn
//
//   paint_probe --picture main.jpg --at 110,68
//       [--open 476,112 --window-picture verse.jpg --window-size 584,432 --picture-offset 16,16
//        --reopens 1] [--visit 476,32 --visit 476,72 ...] [--settle-ms 300] -- program [args]
// Points given to --open and --visit are in the main picture, i.e. relative to --at.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/floors/bare_jpeg.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto PollInterval = std::chrono::microseconds(250);
constexpr auto Patience = std::chrono::seconds(20);
// Per channel: the program and this probe decode with the same library, so only a server that
// converts colours would make them differ.
constexpr int Tolerance = 3;

struct Point {
  int x = 0, y = 0;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  unsigned long PixelAt(int x, int y) const {
    const unsigned char* p = &rgb[(std::size_t(y) * width + x) * 3];
    return (unsigned long)p[0] << 16 | (unsigned long)p[1] << 8 | p[2];
  }
};

pid_t programUnderTest = 0;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "paint_probe: %s\n", why.c_str());
  if (programUnderTest > 0) {
    kill(programUnderTest, SIGKILL);
    waitpid(programUnderTest, nullptr, 0);
  }
  std::exit(1);
}

Picture ReadJpeg(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail(std::string("cannot open ") + path);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
  nadrasil::floors::BarePicture picture =
      nadrasil::floors::BareDecodeJpeg(bytes.data(), bytes.size());
  return {picture.width, picture.height, std::move(picture.rgb)};
}

Point ParsePoint(const char* text) {
  Point point;
  if (std::sscanf(text, "%d,%d", &point.x, &point.y) != 2)
    Fail(std::string("not a point: ") + text);
  return point;
}

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

bool ignoreXErrors = false;
int OnXError(Display*, XErrorEvent*) {
  if (!ignoreXErrors) Fail("X error");
  return 0;
}

class ScreenWatcher {
 public:
  ScreenWatcher() : display_(XOpenDisplay(nullptr)) {
    if (!display_) Fail("cannot open the display");
    int event, error, major, minor;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) Fail("no XTEST extension");
    XSetErrorHandler(OnXError);
    root_ = DefaultRootWindow(display_);
    wmState_ = XInternAtom(display_, "WM_STATE", False);
  }
  ~ScreenWatcher() { XCloseDisplay(display_); }

  // True when `rows` rows spread over the picture show on the screen with its top-left at `at`,
  // cut to `width` columns.
  bool Shows(const Picture& picture, Point at, int width) {
    width = std::min(width, picture.width);
    for (int i = 1; i <= Rows; ++i) {
      const int y = picture.height * i / (Rows + 1);
      XImage* image =
          XGetImage(display_, root_, at.x, at.y + y, unsigned(width), 1, AllPlanes, ZPixmap);
      if (!image) return false;
      bool same = true;
      for (int x = 0; x < width && same; ++x)
        same = Close(XGetPixel(image, x, 0), picture.PixelAt(x, y));
      XDestroyImage(image);
      if (!same) return false;
    }
    return true;
  }

  // Viewable windows managed by the window manager (those with WM_STATE), other than `except`.
  std::vector<Window> ClientWindows(Window except = None) {
    std::vector<Window> found;
    ignoreXErrors = true;  // windows come and go while the tree is read
    Collect(root_, 0, except, found);
    XSync(display_, False);
    ignoreXErrors = false;
    return found;
  }

  std::optional<Point> Size(Window window) {
    XWindowAttributes attributes;
    ignoreXErrors = true;
    const Status ok = XGetWindowAttributes(display_, window, &attributes);
    XSync(display_, False);
    ignoreXErrors = false;
    if (!ok || attributes.map_state != IsViewable) return std::nullopt;
    return Point{attributes.width, attributes.height};
  }

  Point OnScreen(Window window, Point offset) {
    int x = 0, y = 0;
    Window child;
    ignoreXErrors = true;
    XTranslateCoordinates(display_, window, root_, offset.x, offset.y, &x, &y, &child);
    XSync(display_, False);
    ignoreXErrors = false;
    return {x, y};
  }

  void MoveTo(Point at) {
    XTestFakeMotionEvent(display_, -1, at.x, at.y, CurrentTime);
    XFlush(display_);
  }
  void Click() {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
  }
  // Esc to `window`, given the keyboard focus first as a user's click would give it.
  void Escape(Window window) {
    ignoreXErrors = true;
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
    ignoreXErrors = false;
    const KeyCode key = XKeysymToKeycode(display_, XK_Escape);
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    XFlush(display_);
  }

 private:
  static constexpr int Rows = 5;

  static bool Close(unsigned long a, unsigned long b) {
    for (int shift = 0; shift <= 16; shift += 8) {
      const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
      if (d > Tolerance || d < -Tolerance) return false;
    }
    return true;
  }

  void Collect(Window window, int depth, Window except, std::vector<Window>& found) {
    if (depth > 0 && window != except) {
      Atom type;
      int format;
      unsigned long count, after;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display_, window, wmState_, 0, 2, False, AnyPropertyType, &type,
                             &format, &count, &after, &data) == Success &&
          type != None) {
        if (data) XFree(data);
        if (Size(window)) found.push_back(window);
        return;
      }
      if (data) XFree(data);
    }
    if (depth >= 3) return;
    Window rootReturn, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) Collect(children[i], depth + 1, except, found);
    if (children) XFree(children);
  }

  Display* display_;
  Window root_;
  Atom wmState_;
};

template <typename Condition>
bool WaitFor(Condition condition) {
  const auto deadline = Clock::now() + Patience;
  while (Clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(PollInterval);
  }
  return false;
}

// The CPU time of every thread of the process so far, from the scheduler's own accounting.
double CpuMilliseconds(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  double total = 0;
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double onCpuNs = 0;
    if (schedstat >> onCpuNs) total += onCpuNs / 1e6;
  }
  return total;
}

long VmHwmKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

struct Options {
  const char* picture = nullptr;
  Point at;
  std::optional<Point> open;
  const char* windowPicture = nullptr;
  Point windowSize, pictureOffset;
  int reopens = 0;
  std::vector<Point> visits;
  int settleMs = 300;
  std::vector<char*> command;
};

Options Parse(int argc, char** argv) {
  Options options;
  int i = 1;
  auto next = [&]() -> const char* {
    if (i + 1 >= argc) Fail(std::string(argv[i]) + " needs a value");
    return argv[++i];
  };
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      for (++i; i < argc; ++i) options.command.push_back(argv[i]);
      break;
    }
    if (arg == "--picture")
      options.picture = next();
    else if (arg == "--at")
      options.at = ParsePoint(next());
    else if (arg == "--open")
      options.open = ParsePoint(next());
    else if (arg == "--window-picture")
      options.windowPicture = next();
    else if (arg == "--window-size")
      options.windowSize = ParsePoint(next());
    else if (arg == "--picture-offset")
      options.pictureOffset = ParsePoint(next());
    else if (arg == "--reopens")
      options.reopens = std::atoi(next());
    else if (arg == "--visit")
      options.visits.push_back(ParsePoint(next()));
    else if (arg == "--settle-ms")
      options.settleMs = std::atoi(next());
    else
      Fail("unknown option " + arg);
  }
  if (!options.picture || options.command.empty())
    Fail("usage: see the opening comment of paint_probe.cpp");
  if (options.open && !options.windowPicture) Fail("--open needs --window-picture");
  options.command.push_back(nullptr);
  return options;
}

class Program {
 public:
  // Its output goes nowhere: it must not hold on to the probe's own.
  explicit Program(std::vector<char*>& command) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int status = posix_spawn(&pid_, command[0], &actions, nullptr, command.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) Fail(std::string("cannot start ") + command[0]);
    programUnderTest = pid_;
  }
  // Asked to end first, so that a wrapper such as a profiler can pass it on and finish.
  ~Program() {
    kill(pid_, SIGTERM);
    for (int i = 0; i < 200 && Running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_t Pid() const { return pid_; }
  bool Running() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  const Picture main = ReadJpeg(options.picture);
  std::optional<Picture> windowPicture;
  if (options.windowPicture) windowPicture = ReadJpeg(options.windowPicture);
  ScreenWatcher screen;
  const auto settle = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(options.settleMs));
  };
  // The pointer rests away from where the windows will be, as a user's hand would.
  screen.MoveTo({0, 0});

  // A window left by an earlier program would be taken for this one's.
  if (!WaitFor([&] { return screen.ClientWindows().empty(); }))
    Fail("windows of another program are open");
  const auto started = Clock::now();
  Program program(options.command);
  // The main picture's window is 572 pixels wide: a picture pixel wider than the client area.
  if (!WaitFor(
          [&] { return screen.Shows(main, options.at, main.width - 1) || !program.Running(); }) ||
      !program.Running())
    Fail("the main picture never showed");
  std::printf("first_paint_ms %.2f\n", Milliseconds(Clock::now() - started));
  std::printf("first_paint_cpu_ms %.2f\n", CpuMilliseconds(program.Pid()));
  settle();
  std::printf("startup_hwm_kib %ld\n", VmHwmKib(program.Pid()));
  std::fflush(stdout);

  const std::vector<Window> before = screen.ClientWindows();
  if (before.size() != 1)
    Fail("expected one window after start-up, found " + std::to_string(before.size()));
  const Window mainWindow = before.front();
  const auto clickAt = [&](Point p) {
    screen.MoveTo({options.at.x + p.x, options.at.y + p.y});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  };
  const auto closeWindow = [&](Window window) {
    screen.Escape(window);
    if (!WaitFor([&] { return screen.ClientWindows(mainWindow).empty(); }))
      Fail("a window stayed open");
  };

  if (options.open) {
    for (int opening = 0; opening <= options.reopens; ++opening) {
      clickAt(*options.open);
      const auto clicked = Clock::now();
      screen.Click();
      std::optional<Window> opened;
      const bool shown = WaitFor([&] {
        for (Window w : screen.ClientWindows(mainWindow)) {
          const auto size = screen.Size(w);
          if (size && size->x == options.windowSize.x && size->y == options.windowSize.y)
            opened = w;
        }
        return opened &&
               screen.Shows(*windowPicture, screen.OnScreen(*opened, options.pictureOffset),
                            windowPicture->width);
      });
      if (!shown) Fail("the opened window never showed its picture");
      std::printf("%s %.2f\n", opening == 0 ? "open_ms" : "reopen_ms",
                  Milliseconds(Clock::now() - clicked));
      std::fflush(stdout);
      settle();
      closeWindow(*opened);
      settle();
    }
  }

  for (const Point visit : options.visits) {
    clickAt(visit);
    screen.Click();
    std::vector<Window> opened;
    if (!WaitFor([&] { return !(opened = screen.ClientWindows(mainWindow)).empty(); }))
      Fail("no window opened");
    settle();
    closeWindow(opened.front());
  }
  if (!options.visits.empty()) {
    settle();
    std::printf("visited_hwm_kib %ld\n", VmHwmKib(program.Pid()));
  }
  return 0;
}
