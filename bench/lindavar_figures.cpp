// The figures of bench/run: each editing operation timed through the form's own handlers on a
// generated hosts file, side by side with the machine's raw tools doing the same raw work on the
// same file in the same run. Prints one line per figure: NAME value=V unit=U baseline=B ratio=R
// target=T (bench/run turns them into a table and checks the targets).
//
//   lindavar_figures run HOSTS_FILE [--repeats N]   every figure but memory and the wine start
//   lindavar_figures memory HOSTS_FILE              peak memory of a process that loads, builds
//                                                   the index at idle and adds one entry
//   lindavar_figures count HOSTS_FILE KEYWORD       the rows a search for KEYWORD finds
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/Unit1.h"
#include "core/ContentHash.h"
#include "core/HostsText.h"
#include "core/LineList.h"
#include "platform/Platform.h"
#include "vcl/Forms.h"
#include "vcl/Idle.h"

extern char** environ;

namespace lindavar::bench {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "lindavar_figures: %s\n", what.c_str());
  std::exit(2);
}

void Check(bool ok, const std::string& what) {
  if (!ok) Fail("check failed: " + what);
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  Check(!values.empty(), "a figure with no samples");
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + path);
}

// A private folder that plays the system folder; the hosts file is <folder>/hosts.
class BenchFolder {
 public:
  BenchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lindavar-bench.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp failed");
    path_ = pattern;
  }
  // With whatever the saves left in it: the run's backup among them.
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

class BenchShell : public platform::Shell {
 public:
  explicit BenchShell(std::string folder) : folder_(std::move(folder)) {}
  std::string SpecialFolderPath(int /*csidl*/) override { return folder_; }
  std::string HostsPathInSystemFolder() override { return "/hosts"; }
  void OpenUrl(const std::string& /*address*/, void* /*owner_window*/) override {}

 private:
  std::string folder_;
};

// The real file system, with one switch: reading can be made to find no file, so that a form is
// created empty and the Load under test is its first real one.
class SwitchedFileSystem : public platform::FileSystem {
 public:
  SwitchedFileSystem() : real_(platform::MakeFileSystem()) {}

  bool reading = true;

  platform::ReadResult ReadWhole(const std::string& path) override {
    if (!reading) return {platform::ReadStatus::kMissing, {}};
    return real_->ReadWhole(path);
  }
  void SetArchiveAttribute(const std::string& path) override { real_->SetArchiveAttribute(path); }
  platform::InterruptedSave ResolveInterruptedSave(const std::string& path) override {
    return real_->ResolveInterruptedSave(path);
  }
  platform::SaveResult SaveReplacingFrom(const std::string& path, platform::SaveSource& source,
                                         const platform::SaveRequest& request) override {
    return real_->SaveReplacingFrom(path, source, request);
  }

 private:
  std::unique_ptr<platform::FileSystem> real_;
};

// A form over the folder's hosts file, created without loading it.
struct Bench {
  explicit Bench(const BenchFolder& folder) : shell(folder.path()) {}

  std::unique_ptr<TForm1> NewEmptyForm() {
    files.reading = false;
    auto form = CreateForm1(FormServices{files, shell, platform::AnsiCodePage()});
    files.reading = true;
    Check(form->ListBoxhosts->Count() == 0, "the form starts empty");
    return form;
  }

  std::unique_ptr<TForm1> NewLoadedForm() {
    auto form = NewEmptyForm();
    form->ButtonJiaZai->Click();
    return form;
  }

  BenchShell shell;
  SwitchedFileSystem files;
};

// "Save excluded": the Save button's click (encoding the list and writing it) is replaced by a
// counter for the figures whose work ends where the save begins.
class SaveLeftOut {
 public:
  explicit SaveLeftOut(TForm1& form) : button_(*form.ButtonSeQingWangZhiBaoCun) {
    saved_ = std::move(button_.OnClick);
    button_.OnClick = [this](TObject*) { ++saves_; };
  }
  ~SaveLeftOut() { button_.OnClick = std::move(saved_); }
  SaveLeftOut(const SaveLeftOut&) = delete;
  SaveLeftOut& operator=(const SaveLeftOut&) = delete;
  int saves() const { return saves_; }

 private:
  TButton& button_;
  TNotifyEvent saved_;
  int saves_ = 0;
};

std::string PanelText(const TForm1& form) { return form.StatusBar1->Panels().at(0).text; }

void CheckNoBoxes(const std::string& where) {
  if (Application().RecordedBoxes().empty()) return;
  Fail(where + " showed a box: " + Application().RecordedBoxes().front().text);
}

// Runs a command and returns its wall time in ms; its output is kept in `output` when one is
// given, else read through a pipe and thrown away. Never /dev/null: GNU grep that sees its output
// go there stops at the first match, and would be timed for almost nothing.
double TimeCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env_add,
                   std::string* output = nullptr) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const bool replaced = std::any_of(env_add.begin(), env_add.end(), [&](const std::string& a) {
      return entry.substr(0, entry.find('=') + 1) == a.substr(0, a.find('=') + 1);
    });
    if (!replaced) env_strings.emplace_back(entry);
  }
  env_strings.insert(env_strings.end(), env_add.begin(), env_add.end());
  std::vector<char*> envp;
  envp.reserve(env_strings.size() + 1);
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  argp.reserve(args.size() + 1);
  for (std::string& s : args) argp.push_back(s.data());
  argp.push_back(nullptr);

  std::string thrown_away;
  if (output == nullptr) output = &thrown_away;
  int pipe_fds[2] = {-1, -1};
  if (::pipe(pipe_fds) != 0) Fail("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  pid_t pid = 0;
  const Clock::time_point start = Clock::now();
  const int rc = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) Fail("cannot start " + argv[0] + ": " + std::strerror(rc));
  ::close(pipe_fds[1]);
  char piece[4096];
  ssize_t got;
  while ((got = ::read(pipe_fds[0], piece, sizeof piece)) != 0) {
    if (got > 0)
      output->append(piece, static_cast<std::size_t>(got));
    else if (errno != EINTR)
      break;
  }
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) Fail("waitpid failed");
  }
  const double ms = MillisecondsSince(start);
  // grep -c exits 1 when it counts nothing; anything else is a failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) Fail(argv[0] + " failed");
  return ms;
}

struct Figure {
  std::string name;
  double value;
  std::string unit;
  double baseline;  // < 0: none
  double target;    // on the ratio when there is a baseline, else on the value; < 0: none
  std::string note;
};

void Print(const Figure& f) {
  std::printf("%s value=%.4g unit=%s", f.name.c_str(), f.value, f.unit.c_str());
  if (f.baseline >= 0) {
    std::printf(" baseline=%.4g ratio=%.3g", f.baseline, f.value / f.baseline);
  } else {
    std::printf(" baseline=- ratio=-");
  }
  if (f.target >= 0) {
    std::printf(" target=%g", f.target);
  } else {
    std::printf(" target=-");
  }
  if (!f.note.empty()) std::printf(" note=%s", f.note.c_str());
  std::printf("\n");
  std::fflush(stdout);
}

// The file's LFs, read in small pieces: no big buffer that would count in a peak of memory.
std::size_t CountLinesOfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  std::size_t lines = 0;
  char piece[1 << 16];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    lines += static_cast<std::size_t>(std::count(piece, piece + in.gcount(), '\n'));
  }
  return lines;
}

// --- The figures ---

struct RunOptions {
  std::string source;  // the generated hosts file (not written)
  int repeats = 7;
  std::string only;  // one figure alone (for a profiler), or every figure
};

// The kernel's policy for transparent huge pages (the choice in brackets in
// /sys/kernel/mm/transparent_hugepage/enabled), or "unknown": the load's floor depends on it.
std::string HugePagePolicy() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  std::getline(in, line);
  const std::size_t open = line.find('[');
  const std::size_t close = line.find(']', open);
  if (open == std::string::npos || close == std::string::npos) return "unknown";
  return line.substr(open + 1, close - open - 1);
}

// The value after "key=" in a line of key=value fields, or "".
std::string FieldOf(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(key + "=");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 1;
  return line.substr(from, line.find_first_of(" \n", from) - from);
}

// Load: the Load handler, file bytes to entry list and load text, each time in a fresh process
// as at the program's start (a process that loaded before would find its memory ready), against
// bench/load_floor timed the same way in its own fresh process: the file read whole into one
// buffer with the same huge-page hint, and each line's start recorded. For information, against
// dd reading the file whole into one buffer and wc -l streaming it through a small one, both
// timed from outside as whole processes (their start and exit included).
std::vector<Figure> LoadFigures(const BenchFolder& folder, const RunOptions& options) {
  const std::string hosts = folder.File("hosts");
  struct stat info {};
  if (::stat(hosts.c_str(), &info) != 0) Fail("cannot stat " + hosts);
  const std::string block = "bs=" + std::to_string(std::max<long long>(info.st_size, 1));
  const std::string floor_program =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "load_floor").string();
  std::vector<double> ours, floor, dd, wc;
  std::string floor_printed, load_printed;
  // Three rounds a repeat: a fresh process is cheap, and the first touch of the read buffer's
  // pages varies with what else the machine does, on both sides.
  for (int r = 0; r < 3 * options.repeats; ++r) {
    floor_printed.clear();
    TimeCommand({floor_program, hosts}, {}, &floor_printed);
    floor.push_back(std::strtod(floor_printed.c_str(), nullptr));
    load_printed.clear();
    TimeCommand({"/proc/self/exe", "load-once", hosts}, {}, &load_printed);
    ours.push_back(std::strtod(load_printed.c_str(), nullptr));
    dd.push_back(TimeCommand(
        {"dd", "if=" + hosts, "of=/dev/null", block, "count=1", "iflag=fullblock", "status=none"},
        {}));
    wc.push_back(TimeCommand({"wc", "-l", hosts}, {}));
  }
  const double load = Median(ours);
  const std::string hint = FieldOf(floor_printed, "hint");
  const double floor_huge = std::strtod(FieldOf(floor_printed, "anon_huge_kib").c_str(), nullptr);
  const double load_huge = std::strtod(FieldOf(load_printed, "anon_huge_kib").c_str(), nullptr);
  return {{"load_vs_floor", load, "ms", Median(floor), 1.3,
           "read_whole_with_the_same_page_hint+line_starts;both_timed_in_a_fresh_process"},
          {"load_vs_dd", load, "ms", Median(dd), -1, "dd_whole_file_into_one_buffer;information"},
          {"load", load, "ms", Median(wc), -1, "wc_-l;information"},
          {"huge_pages", load_huge / 1024, "MiB", -1, -1,
           "AnonHugePages_after_the_load;thp_enabled=" + HugePagePolicy() + ";floor_hint=" + hint +
               ";floor_AnonHugePages=" + std::to_string(std::lround(floor_huge / 1024)) + "MiB"}};
}

// Search for "ads": rows and numbers built, against grep counting the same lines.
Figure SearchFigure(Bench& bench, const BenchFolder& folder, const RunOptions& options,
                    std::size_t* found) {
  const std::string hosts = folder.File("hosts");
  auto form = bench.NewLoadedForm();
  form->EditSearch->SetText("ads");
  std::vector<double> ours, theirs;
  for (int r = 0; r < options.repeats; ++r) {
    // The search folds case as the program does here, in UTF-8; grep does the same in a UTF-8
    // locale.
    theirs.push_back(TimeCommand({"grep", "-c", "-i", "ads", hosts}, {"LC_ALL=C.UTF-8"}));
    const Clock::time_point start = Clock::now();
    form->ButtonSearch->Click();
    ours.push_back(MillisecondsSince(start));
    Check(form->ListBoxSearch->Count() == form->ListBoxSearchNum->Count(), "rows and numbers");
  }
  *found = form->ListBoxSearch->Count();
  return {"search_ads", Median(ours), "ms", Median(theirs), 1, "grep_-c_-i_ads"};
}

// Add, duplicate test included, save left out: each time on a freshly loaded form whose
// duplicate index was then built in idle time, as the program's message loop builds it while the
// user reads the load text; five entries added. The idle work is timed too: in all, and its
// longest slice (the longest that input can wait for it).
struct IdleTimes {
  std::vector<double> totals, longest_slices;
};

Figure AddFigure(Bench& bench, const RunOptions& options, IdleTimes* idle) {
  std::vector<double> ours;
  for (int r = 0; r < options.repeats; ++r) {
    auto form = bench.NewLoadedForm();
    SaveLeftOut save(*form);
    const std::size_t before = form->ListBoxhosts->Count();
    double total = 0, longest = 0;
    for (bool more = true; more;) {
      const Clock::time_point start = Clock::now();
      more = Idle().RunSlice();
      const double ms = MillisecondsSince(start);
      total += ms;
      longest = std::max(longest, ms);
    }
    idle->totals.push_back(total);
    idle->longest_slices.push_back(longest);
    for (int k = 0; k < 5; ++k) {
      form->hostsData->SetText("0.0.0.0 new-entry-" + std::to_string(r) + "-" + std::to_string(k) +
                               ".benchmark.example");
      const Clock::time_point start = Clock::now();
      form->ButtonSeQingWangZhiTianJia->Click();
      ours.push_back(MillisecondsSince(start));
    }
    CheckNoBoxes("Add");
    Check(form->ListBoxhosts->Count() == before + 5, "Add appended each new entry");
    // A line already there, in other letter case, is refused by the same path.
    form->hostsData->SetText("0.0.0.0 NEW-ENTRY-" + std::to_string(r) + "-0.BENCHMARK.EXAMPLE");
    form->ButtonSeQingWangZhiTianJia->Click();
    Check(form->ListBoxhosts->Count() == before + 5, "Add refused a duplicate");
    Check(save.saves() == 5, "Add fired Save once for each entry added");
    Application().ClearRecordedBoxes();
  }
  return {"add_one", Median(ours), "ms", -1, 1, "index_built_at_idle;save_excluded"};
}

// Delete: 1,000 selected entries spread evenly over the list, save left out.
Figure DeleteFigure(Bench& bench, const RunOptions& options) {
  std::vector<double> ours;
  for (int r = 0; r < options.repeats; ++r) {
    auto form = bench.NewLoadedForm();
    SaveLeftOut save(*form);
    TListBox* list = form->ListBoxhosts;
    const std::size_t count = list->Count();
    const std::size_t picks = std::min<std::size_t>(1000, count);
    for (std::size_t i = 0; i < picks; ++i) list->SetSelected(i * count / picks, true);
    Check(list->SelCount() == picks, "1,000 entries selected");
    const Clock::time_point start = Clock::now();
    form->ButtonSeQingWangZhiShanChu->Click();
    ours.push_back(MillisecondsSince(start));
    Check(list->Count() == count - picks, "Delete removed the selected entries");
    Check(save.saves() == 1, "Delete fired Save");
  }
  return {"delete_1000", Median(ours), "ms", -1, 20, "save_excluded"};
}

// Save: the Save handler with the real file system (temporary file, fsync, rename over the
// file), against dd writing the same bytes over an existing copy and flushing them. Both replace
// a file of that size, so both pay for freeing its old blocks; dd writing a file that did not
// exist yet is printed beside it for information.
std::vector<Figure> SaveFigures(Bench& bench, const BenchFolder& folder, const RunOptions& options,
                                const std::string& original) {
  const std::string hosts = folder.File("hosts");
  const std::string copy = folder.File("copy");
  const std::string fresh = folder.File("fresh");
  auto form = bench.NewLoadedForm();
  const auto dd_to = [&hosts](const std::string& to) {
    return TimeCommand({"dd", "if=" + hosts, "of=" + to, "bs=1M", "conv=fsync", "status=none"}, {});
  };
  dd_to(copy);
  std::vector<double> ours, over_copy, new_file;
  for (int r = 0; r < options.repeats; ++r) {
    ::unlink(fresh.c_str());
    ::sync();
    new_file.push_back(dd_to(fresh));
    ::sync();
    over_copy.push_back(dd_to(copy));
    ::sync();
    const Clock::time_point start = Clock::now();
    form->ButtonSeQingWangZhiBaoCun->Click();
    ours.push_back(MillisecondsSince(start));
  }
  Check(ReadFile(hosts) == original, "Save wrote the file's own bytes back");
  return {
      {"save", Median(ours), "ms", Median(over_copy), 1.5, "dd_conv=fsync_over_an_existing_copy"},
      {"save_vs_new_file", Median(ours), "ms", Median(new_file), -1,
       "dd_conv=fsync_to_a_new_file;information"}};
}

// The check before a save for another program's change, at an Add: the hash of the bytes the
// save streams, taken piece by piece as it writes them, and the stat of the file before the
// rename. Timed as the streaming of the list's bytes with the hash against the same streaming
// without it (what the save did before), alternately; the save's own writes and flush would
// hide it in their spread.
Figure SaveCheckFigure(Bench& bench, const BenchFolder& folder, const RunOptions& options) {
  auto form = bench.NewLoadedForm();
  const LineList& lines = form->Entries().lines();
  std::vector<char> buffer(platform::kFileChunk);
  auto stream = [&](bool hashed) {
    const Clock::time_point start = Clock::now();
    HostsTextPieces<LineList> text(lines);
    ContentHash hash;
    std::size_t streamed = 0;
    for (;;) {
      const std::string_view piece = text.NextInPlace(buffer.data(), buffer.size());
      if (piece.empty()) break;
      streamed += piece.size();
      if (hashed) hash.Add(piece);
    }
    if (hashed) {
      struct stat info {};
      ::stat(folder.File("hosts").c_str(), &info);
      Check(hash.Value() != 0 && info.st_size > 0, "the hash and the stat");
    }
    Check(streamed == text.size(), "every byte streamed");
    return MillisecondsSince(start);
  };
  std::vector<double> added;
  for (int r = 0; r < 3 * options.repeats; ++r) {
    const double plain = stream(false);
    added.push_back(stream(true) - plain);
  }
  return {"save_check", Median(added), "ms", -1, 2, "hash_of_the_streamed_bytes+stat"};
}

// A change another program made, taken by the watch's event while the window is idle: the file
// read, compared with the one held and loaded as Load loads it. Timed against Load itself in the
// same process on the same file, alternately; between samples (outside the timing) the file is
// written again with its last line changed, so that every reload is a real one.
std::vector<Figure> ReloadFigures(Bench& bench, const BenchFolder& folder,
                                  const RunOptions& options, const std::string& original) {
  auto form = bench.NewLoadedForm();
  const std::string hosts = folder.File("hosts");
  std::string changed = original;
  std::size_t end = changed.size();  // the end of the last line, before its line end
  while (end > 0 && (changed[end - 1] == '\n' || changed[end - 1] == '\r')) --end;
  Check(end > 0, "a file to change");
  changed[end - 1] = changed[end - 1] == 'x' ? 'y' : 'x';
  std::vector<double> reloads, loads, unchanged;
  for (int r = 0; r < options.repeats; ++r) {
    const std::string& now = r % 2 == 0 ? changed : original;
    WriteFile(hosts, now);
    const Clock::time_point reload_start = Clock::now();
    form->HostsWatch.Changed();
    reloads.push_back(MillisecondsSince(reload_start));
    const std::string_view last_entry = form->Entries()[form->Entries().size() - 1];
    Check(!last_entry.empty() && last_entry.back() == now[end - 1],
          "the reload took the changed file");
    const Clock::time_point load_start = Clock::now();
    form->ButtonJiaZai->Click();
    loads.push_back(MillisecondsSince(load_start));
    // The event with the file as the form holds it (after its own save, or a mere touch).
    const Clock::time_point unchanged_start = Clock::now();
    form->HostsWatch.Changed();
    unchanged.push_back(MillisecondsSince(unchanged_start));
  }
  WriteFile(hosts, original);
  CheckNoBoxes("the reload");
  return {{"reload", Median(reloads), "ms", Median(loads), 1.5,
           "watch_event_after_another_programs_change_vs_load_same_process"},
          {"reload_unchanged", Median(unchanged), "ms", Median(loads), -1,
           "watch_event_after_the_own_save:_read_and_hash,_nothing_taken;information"}};
}

// The run's backup, made by the first save of a run: a flush of the file, a second name for it
// and a flush of its folder, timed from the file layer's step of the backup to its next step
// (the rename), in saves of the file made each as the first of a run.
class StepClock final : public platform::FaultHook {
 public:
  unsigned long Before(platform::FileStep step) override {
    const Clock::time_point now = Clock::now();
    if (in_backup_) {
      backup_ms.push_back(std::chrono::duration<double, std::milli>(now - since_).count());
    }
    in_backup_ = step == platform::FileStep::kBackup;
    since_ = now;
    return 0;
  }
  void Wait(unsigned /*milliseconds*/) override {}
  std::vector<double> backup_ms;

 private:
  bool in_backup_ = false;
  Clock::time_point since_;
};

Figure BackupFigure(const BenchFolder& folder, const RunOptions& options,
                    const std::string& original) {
  const std::string hosts = folder.File("hosts");
  StepClock clock;
  const std::unique_ptr<platform::FileSystem> files = platform::MakeFileSystem(&clock);
  for (int r = 0; r < options.repeats; ++r) {
    ::sync();
    files->SaveReplacing(hosts, original, {nullptr, true});
  }
  // The backups go: the folder is the bench's own, but the figures after this one reuse it.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    if (entry.path().filename().string().starts_with("hosts.lindavar-backup-")) {
      std::filesystem::remove(entry.path());
    }
  }
  Check(ReadFile(hosts) == original, "the saves wrote the file's own bytes back");
  Check(clock.backup_ms.size() == static_cast<std::size_t>(options.repeats), "a backup each");
  return {"backup", Median(clock.backup_ms), "ms", -1, -1, "fsync+link+folder_fsync;once_per_run"};
}

// 50,000 bytes of the alphabet without 'z', so that a keyword asking for a 'z' fails only
// after every other letter has been found many times over.
std::string FailingEntry() {
  std::string text;
  while (text.size() < 50'000) text += "abcdefghijklmnopqrstuvwxy";
  text.resize(50'000);
  return text;
}

// 31 single letters with 30 stars between them, the last letter the missing 'z'.
std::string ThirtyStarKeyword() {
  std::string keyword;
  for (int i = 0; i < 30; ++i) {
    keyword += static_cast<char>('a' + i % 25);
    keyword += '*';
  }
  return keyword + 'z';
}

// What the start pays, before the load, to look for the record of a save cut short beside the
// file when there is none (the usual case): one look, nothing read, whatever the file's size.
Figure StartResolveFigure(const BenchFolder& folder, const RunOptions& options) {
  const auto files = platform::MakeFileSystem();
  const std::string hosts = folder.File("hosts");
  constexpr int kLooksPerSample = 1000;
  std::vector<double> samples;
  for (int r = 0; r < 3 * options.repeats; ++r) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kLooksPerSample; ++i) {
      Check(
          files->ResolveInterruptedSave(hosts).outcome == platform::InterruptedSave::Outcome::kNone,
          "no record beside the file");
    }
    samples.push_back(MillisecondsSince(start) / kLooksPerSample);
  }
  return {"start_resolve", Median(samples), "ms", -1, 0.5, "no_record:one_look"};
}

// The many-star keyword against a plain one, each through the search handler on a list of
// that one entry.
Figure StarsFigure(const RunOptions& options) {
  BenchFolder folder;
  WriteFile(folder.File("hosts"), FailingEntry() + "\r\n");
  Bench bench(folder);
  auto form = bench.NewLoadedForm();
  Check(form->ListBoxhosts->Count() == 1, "one entry");
  const std::string stars = ThirtyStarKeyword();
  const std::string plain = "xyz";
  constexpr int kSearchesPerSample = 200;
  auto sample = [&](const std::string& keyword) {
    form->EditSearch->SetText(keyword);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kSearchesPerSample; ++i) form->ButtonSearch->Click();
    const double ms = MillisecondsSince(start) / kSearchesPerSample;
    Check(form->ListBoxSearch->Count() == 0, "the keyword fails on the entry");
    return ms;
  };
  std::vector<double> ours, theirs;
  for (int r = 0; r < std::max(options.repeats, 9); ++r) {
    theirs.push_back(sample(plain));
    ours.push_back(sample(stars));
  }
  return {"stars30", Median(ours) * 1000, "us", Median(theirs) * 1000, 2, "vs_plain_xyz"};
}

// Keywords of 50,000 stars over the whole file against the plain keyword "ads", through the
// search handler: the pattern is taken apart once, so its length costs nothing per line.
// stars_50000 puts the stars around "ads" (25,000 on each side): it finds the entries that hold
// "ads" with a byte after it, nearly the rows of "ads" itself, so the ratio shows the cost of the
// stars alone. stars_only_50000 is the keyword of stars alone, which finds every entry that is
// not empty: its time is that of building those rows, shown for information.
std::vector<Figure> ManyStarsFigures(Bench& bench, const RunOptions& options) {
  auto form = bench.NewLoadedForm();
  const std::string half(25'000, '*');
  const std::string around = half + "ads" + half;
  const std::string alone(50'000, '*');
  std::size_t rows_around = 0, rows_alone = 0;
  auto sample = [&](const std::string& keyword, std::size_t* rows) {
    form->EditSearch->SetText(keyword);
    const Clock::time_point start = Clock::now();
    form->ButtonSearch->Click();
    const double ms = MillisecondsSince(start);
    *rows = form->ListBoxSearch->Count();
    Check(*rows > 0, "the keyword finds entries");
    return ms;
  };
  std::vector<double> plain, stars_around, stars_alone;
  std::size_t rows_plain = 0;
  for (int r = 0; r < options.repeats; ++r) {
    plain.push_back(sample("ads", &rows_plain));
    stars_around.push_back(sample(around, &rows_around));
    stars_alone.push_back(sample(alone, &rows_alone));
  }
  return {{"stars_50000", Median(stars_around), "ms", Median(plain), 2,
           "25000_stars_ads_25000_stars_vs_ads;rows=" + std::to_string(rows_around)},
          {"stars_only_50000", Median(stars_alone), "ms", -1, -1,
           "50000_stars;rows=" + std::to_string(rows_alone)}};
}

int Run(const RunOptions& options) {
  const std::string original = ReadFile(options.source);
  BenchFolder folder;
  const std::string hosts = folder.File("hosts");
  WriteFile(hosts, original);
  // The page cache cannot be dropped here: both sides read the file warm instead.
  ReadFile(hosts);
  InitApplication();
  Application().ClearRecordedBoxes();

  Bench bench(folder);
  auto wanted = [&options](const char* name) {
    return options.only.empty() || options.only == name;
  };
  if (wanted("load")) {
    for (const Figure& figure : LoadFigures(folder, options)) Print(figure);
  }
  if (wanted("search_ads")) {
    std::size_t found = 0;
    Figure search = SearchFigure(bench, folder, options, &found);
    search.note += "_rows=" + std::to_string(found);
    Print(search);
  }
  if (wanted("add_one")) {
    IdleTimes idle;
    Print(AddFigure(bench, options, &idle));
    Print({"index_at_idle", Median(idle.totals), "ms", -1, -1, "after_load;all_slices"});
    Print({"idle_slice_max", Median(idle.longest_slices), "ms", -1, -1,
           "longest_wait_of_input_for_idle_work"});
  }
  if (wanted("delete_1000")) Print(DeleteFigure(bench, options));
  if (wanted("save")) {
    for (const Figure& figure : SaveFigures(bench, folder, options, original)) Print(figure);
  }
  if (wanted("save_check")) Print(SaveCheckFigure(bench, folder, options));
  if (wanted("backup")) Print(BackupFigure(folder, options, original));
  if (wanted("start_resolve")) Print(StartResolveFigure(folder, options));
  if (wanted("reload")) {
    for (const Figure& figure : ReloadFigures(bench, folder, options, original)) Print(figure);
  }
  if (wanted("stars30")) Print(StarsFigure(options));
  if (wanted("stars_50000")) {
    for (const Figure& figure : ManyStarsFigures(bench, options)) Print(figure);
  }
  CheckNoBoxes("the run");
  return 0;
}

// --- Memory ---

// The process's peak resident size so far, in KiB (VmHWM).
long PeakKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The process's memory in transparent huge pages, in KiB (AnonHugePages), or -1.
long AnonHugeKib() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    if (line.rfind("AnonHugePages:", 0) == 0) return std::strtol(line.c_str() + 14, nullptr, 10);
  }
  return -1;
}

// A form created with no file to read, its HostsPath then set to `source`: its next Load is its
// first real one, as at the program's start.
std::unique_ptr<TForm1> FormBeforeItsFirstLoad(BenchShell& shell, SwitchedFileSystem& files,
                                               const std::string& source) {
  InitApplication();
  files.reading = false;
  auto form = CreateForm1(FormServices{files, shell, platform::AnsiCodePage()});
  form->HostsPath = source;
  files.reading = true;
  return form;
}

int Memory(const std::string& source) {
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0) Fail("cannot stat " + source);
  const auto file_size = static_cast<double>(info.st_size);
  // The Add saves: the form works on a copy, made by the kernel (no buffer of this process that
  // would count in its peak).
  BenchFolder folder;
  const std::string hosts = folder.File("hosts");
  std::error_code copy_error;
  std::filesystem::copy_file(source, hosts, copy_error);
  if (copy_error) Fail("cannot copy " + source + ": " + copy_error.message());
  BenchShell shell("/nonexistent");
  SwitchedFileSystem files;
  auto form = FormBeforeItsFirstLoad(shell, files, hosts);
  const long before_kib = PeakKib();
  form->ButtonJiaZai->Click();
  const long after_load_kib = PeakKib();
  Check(form->ListBoxhosts->Count() == CountLinesOfFile(source), "every line loaded");
  // The index of the duplicate test is built in idle time while the user reads the load text;
  // then the user adds an entry, which is saved.
  while (Idle().RunSlice()) {
  }
  form->hostsData->SetText("0.0.0.0 new-entry.benchmark.example");
  form->ButtonSeQingWangZhiTianJia->Click();
  CheckNoBoxes("the first Add");
  Check(form->ListBoxhosts->Count() == CountLinesOfFile(hosts), "the Add was saved");
  const long after_add_kib = PeakKib();
  char note[160];
  std::snprintf(note, sizeof note,
                "VmHWM_growth_to_after_first_add_saved;before=%.1fMiB;after_load=%.1fMiB;"
                "absolute=%.1fMiB",
                static_cast<double>(before_kib) / 1024, static_cast<double>(after_load_kib) / 1024,
                static_cast<double>(after_add_kib) / 1024);
  Print({"peak_memory", static_cast<double>(after_add_kib - before_kib) / 1024, "MiB",
         file_size / 1048576, 2, note});
  return 0;
}

// How many rows a search for `keyword` finds in the file (for the searches timed elsewhere).
int Count(const std::string& source, const std::string& keyword) {
  BenchShell shell("/nonexistent");
  SwitchedFileSystem files;
  auto form = FormBeforeItsFirstLoad(shell, files, source);
  form->ButtonJiaZai->Click();
  form->EditSearch->SetText(keyword);
  form->ButtonSearch->Click();
  CheckNoBoxes("the search");
  std::printf("%zu\n", form->ListBoxSearch->Count());
  return 0;
}

// One Load in this fresh process, as at the program's start: prints its time in ms.
int LoadOnce(const std::string& source) {
  BenchShell shell("/nonexistent");
  SwitchedFileSystem files;
  auto form = FormBeforeItsFirstLoad(shell, files, source);
  const Clock::time_point start = Clock::now();
  form->ButtonJiaZai->Click();
  const double ms = MillisecondsSince(start);
  Check(form->ListBoxhosts->Count() == CountLinesOfFile(source), "Load took in every line");
  Check(PanelText(*form).rfind("Hosts文件大约有", 0) == 0, "Load showed the load text");
  std::printf("%.4f anon_huge_kib=%ld\n", ms, AnonHugeKib());
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: lindavar_figures run HOSTS_FILE [--repeats N] [--only FIGURE]\n"
               "       lindavar_figures memory HOSTS_FILE\n"
               "       lindavar_figures count HOSTS_FILE KEYWORD\n");
  return 64;
}

}  // namespace
}  // namespace lindavar::bench

int main(int argc, char** argv) {
  using namespace lindavar::bench;
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  try {
    if (command == "memory") return Memory(argv[2]);
    if (command == "load-once") return LoadOnce(argv[2]);
    if (command == "count" && argc > 3) return Count(argv[2], argv[3]);
    if (command != "run") return Usage();
    RunOptions options;
    options.source = argv[2];
    for (int i = 3; i + 1 < argc; i += 2) {
      const std::string option = argv[i];
      if (option == "--repeats") {
        options.repeats = std::max(1, std::atoi(argv[i + 1]));
      } else if (option == "--only") {
        options.only = argv[i + 1];
      } else {
        return Usage();
      }
    }
    return Run(options);
  } catch (const std::exception& error) {
    Fail(std::string("error: ") + error.what());
  }
}
