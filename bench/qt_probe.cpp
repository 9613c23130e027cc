// The Qt window's figures, each in a fresh process on an X display (bench/run starts it under
// Xvfb): the start to the load text in the status bar, the search "ads" with its result list
// painted against the same search on a form with no window, and the peak memory of a start.
//
//   qt_probe start FOLDER LAUNCH_NS   prints start_ms= (LAUNCH_NS: CLOCK_REALTIME at the launch)
//   qt_probe search FOLDER REPEATS    prints shown_ms= and headless_ms= (medians)
//   qt_probe memory FOLDER            prints growth_kib= absolute_kib= indexed_kib=
//   qt_probe shots FOLDER OUT         saves OUT/qt-page1.png and OUT/qt-page2.png (both pages)
//   qt_probe show FOLDER [box]        shows the window (and over it, with "box", the box of an
//                                     Add of the sample entry) until it is ended, for pictures
//                                     taken by the compositor (scripts/wayland-shots.sh)
//   qt_probe idle FOLDER              prints with_watch= without_watch= (context switches
//                                     in 2 s of idle loop, with the file watched and without)
// FOLDER holds the file "hosts"; it is read, never written.
#include <QApplication>
#include <QListView>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/DesktopHosts.h"
#include "platform/Platform.h"
#include "vcl/Forms.h"
#include "vcl/Idle.h"
#include "vcl/qt/QtWidgetSet.h"

namespace {

using namespace lindavar;

// The system folder is the bench's own; links open nothing.
class FolderShell : public platform::Shell {
 public:
  explicit FolderShell(std::string folder) : folder_(std::move(folder)) {}
  std::string SpecialFolderPath(int csidl) override {
    return csidl == platform::kCsidlSystem ? folder_ : "";
  }
  std::string HostsPathInSystemFolder() override { return "/hosts"; }
  void OpenUrl(const std::string&, void*) override {}

 private:
  std::string folder_;
};

long long RealtimeNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long PeakKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Shows the form and returns once its window is on the screen and painted.
void ShowPainted(qt::QtWidgetSet& widget_set, TForm& form) {
  widget_set.Show(form);
  auto* window = static_cast<QWidget*>(form.Handle());
  while (window->windowHandle() == nullptr || !window->windowHandle()->isExposed()) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  window->repaint();
}

// No resolver is told of anything here.
struct NoResolverCache final : platform::ResolverCache {
  void HostsChanged() override {}
};

// The files a start reads: the disk, with the hosts file read ahead from before the toolkit's
// start on, as the program itself starts.
struct StartFiles {
  explicit StartFiles(const std::string& folder)
      : disk(platform::MakeFileSystem()), files(*disk, cache, nullptr, folder + "/hosts") {}
  std::unique_ptr<platform::FileSystem> disk;
  NoResolverCache cache;
  platform::DesktopHostsFileSystem files;
};

struct Program {
  Program(const std::string& folder, bool shown, platform::FileSystem* files = nullptr)
      : shell(folder), disk(platform::MakeFileSystem()) {
    InitApplication();
    Application().SetWidgetSet(shown ? &widget_set : nullptr);
    form = CreateForm1(
        FormServices{files != nullptr ? *files : *disk, shell, platform::AnsiCodePage()});
  }
  ~Program() {
    form.reset();
    Application().SetWidgetSet(nullptr);
  }
  qt::QtWidgetSet widget_set;
  FolderShell shell;
  std::unique_ptr<platform::FileSystem> disk;
  std::unique_ptr<TForm1> form;
};

int Start(const std::string& folder, long long launch_ns, StartFiles& start_files) {
  Program program(folder, true, &start_files.files);
  start_files.files.Discard();
  ShowPainted(program.widget_set, *program.form);
  const double ms = static_cast<double>(RealtimeNs() - launch_ns) / 1e6;
  if (program.form->StatusBar1->Panels().at(0).text.rfind("Hosts", 0) != 0) {
    std::fprintf(stderr, "qt_probe: no load text\n");
    return 2;
  }
  std::printf("start_ms=%.3f\n", ms);
  std::fflush(stdout);
  std::_Exit(0);  // the figure is taken; tearing the window down is no part of it
}

double TimeSearches(TForm1& form, int repeats, bool paint) {
  form.EditSearch->SetText("ads");
  std::vector<double> samples;
  auto* view = static_cast<QListView*>(
      form.ListBoxSearch->Peer() != nullptr ? form.ListBoxSearch->Peer()->NativeHandle() : nullptr);
  for (int i = 0; i < repeats + 1; ++i) {
    const auto start = std::chrono::steady_clock::now();
    Application().Dispatch([&form] { form.ButtonSearch->Click(); });
    if (paint && view != nullptr) {
      QApplication::processEvents();
      view->viewport()->repaint();
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (i > 0) samples.push_back(ms);  // the first warms the caches
  }
  return Median(samples);
}

// The idle work of a start (the index of the duplicate test) done, as it is by the time a user
// has read the load text and typed a keyword: no search waits for it.
void FinishIdleWork() {
  while (Idle().RunSlice()) {
  }
}

int Search(const std::string& folder, int repeats) {
  double headless = 0;
  {
    Program program(folder, false);
    FinishIdleWork();
    headless = TimeSearches(*program.form, repeats, false);
  }
  Program program(folder, true);
  ShowPainted(program.widget_set, *program.form);
  FinishIdleWork();
  const double shown = TimeSearches(*program.form, repeats, true);
  std::printf("shown_ms=%.3f headless_ms=%.3f rows=%zu\n", shown, headless,
              program.form->ListBoxSearch->Count());
  std::fflush(stdout);
  std::_Exit(0);
}

int Memory(const std::string& folder) {
  // What the toolkit costs without a form (its libraries, the display connection) is no part
  // of the file's memory.
  const long before = PeakKib();
  Program program(folder, true);
  ShowPainted(program.widget_set, *program.form);
  const long shown = PeakKib();
  while (Idle().RunSlice()) {
  }
  const long indexed = PeakKib();
  std::printf("growth_kib=%ld absolute_kib=%ld indexed_kib=%ld\n", shown - before, shown,
              indexed - before);
  std::fflush(stdout);
  std::_Exit(0);
}

// The context switches of every thread of the process so far: each wakeup of a thread that slept
// is one.
long long ContextSwitches() {
  long long switches = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.find("ctxt_switches:") != std::string::npos) {
        switches += std::atoll(line.c_str() + line.find(':') + 1);
      }
    }
  }
  return switches;
}

// The loop left idle for 2 s (a timer ends it, one wakeup), its idle work done beforehand.
long long IdleSwitches() {
  QApplication::processEvents();
  const long long before = ContextSwitches();
  QTimer::singleShot(2000, [] { QApplication::quit(); });
  QApplication::exec();
  return ContextSwitches() - before;
}

int IdleWakeups(const std::string& folder) {
  Program program(folder, true);
  ShowPainted(program.widget_set, *program.form);
  FinishIdleWork();
  if (!program.form->HostsWatch.Watching()) {
    std::fprintf(stderr, "qt_probe: the hosts file is not watched\n");
    return 2;
  }
  // The first idle times after the start take the window system's late events: not counted.
  IdleSwitches();
  IdleSwitches();
  const std::string path = program.form->HostsWatch.Path();
  program.form->HostsWatch.SetPath("");
  const long long unwatched = IdleSwitches();
  program.form->HostsWatch.SetPath(path);
  const long long watched = IdleSwitches();
  std::printf("with_watch=%lld without_watch=%lld\n", watched, unwatched);
  std::fflush(stdout);
  std::_Exit(0);
}

int ShowUntilEnded(const std::string& folder, bool box) {
  Program program(folder, true);
  ShowPainted(program.widget_set, *program.form);
  if (box) {
    QTimer::singleShot(300, [&program] {
      Application().Dispatch([&program] { program.form->ButtonSeQingWangZhiTianJia->Click(); });
    });
  }
  return QApplication::exec();
}

int Shots(const std::string& folder, const std::string& out) {
  Program program(folder, true);
  ShowPainted(program.widget_set, *program.form);
  auto* window = static_cast<QWidget*>(program.form->Handle());
  bool saved = window->grab().save(QString::fromStdString(out + "/qt-page1.png"));
  program.form->PageControl1->SetActivePage(program.form->TabSheet2);
  QApplication::processEvents();
  saved = window->grab().save(QString::fromStdString(out + "/qt-page2.png")) && saved;
  std::printf("screenshots: %s/qt-page1.png %s/qt-page2.png\n", out.c_str(), out.c_str());
  return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(
        stderr,
        "usage: qt_probe start|search|memory|shots|idle|show FOLDER [LAUNCH_NS|REPEATS|OUT]\n");
    return 2;
  }
  const long long launch_ns = RealtimeNs();
  const std::string mode = argv[1], folder = argv[2];
  // A start reads the hosts file ahead from its first moment, as the program does.
  std::unique_ptr<StartFiles> start_files;
  if (mode == "start") start_files = std::make_unique<StartFiles>(folder);
  QApplication application(argc, argv);
  if (mode == "start") {
    return Start(folder, argc > 3 ? std::atoll(argv[3]) : launch_ns, *start_files);
  }
  if (mode == "search") return Search(folder, argc > 3 ? std::atoi(argv[3]) : 7);
  if (mode == "memory") return Memory(folder);
  if (mode == "shots" && argc > 3) return Shots(folder, argv[3]);
  if (mode == "idle") return IdleWakeups(folder);
  if (mode == "show") return ShowUntilEnded(folder, argc > 3 && std::string(argv[3]) == "box");
  return 2;
}
