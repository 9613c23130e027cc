// Times lindavar.exe as its user sees it, through its real window from another process: from
// starting the process to the load text in the status bar of its main window, then, in order,
// each action given after the timeout; then closes the window. A Win32 program of its own, run
// under wine by bench/run.
//
//   start_probe.exe PATH\lindavar.exe [TIMEOUT_MS [ACTION...]]
//
//   wait MS               waits, as a user reading the load text would (idle work runs meanwhile)
//   add ENTRY             types ENTRY into the entry box and clicks Add: the time from the click
//                         to the count text ("N条数据"), the save included
//   search KEYWORD ROWS   types KEYWORD into the search box and clicks Search: the time from the
//                         click to the result list painted (then found to count ROWS rows)
//   memory                the program's peak working set so far
//
// Prints "start_ms=<ms>", then one "add_ms=", "search_ms=" or "peak_working_set_bytes=" line per
// action, and exits 0; or prints why not and exits 1.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <psapi.h>

#include <climits>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kTitle[] = L"Lindavar 2010 V2.0";
constexpr wchar_t kLoadTextStart[] = L"Hosts文件大约有";
constexpr wchar_t kCountTextEnd[] = L"条数据";
constexpr wchar_t kSampleEntry[] = L"127.0.0.1 www.***.com";

LARGE_INTEGER frequency;

double NowMs() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

struct Search {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK FindMainWindow(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t title[64] = {};
  GetWindowTextW(hwnd, title, 64);
  if (pid == search->pid && std::wcscmp(title, kTitle) == 0) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> Descendants(HWND root) {
  std::vector<HWND> all;
  EnumChildWindows(root, &CollectChild, reinterpret_cast<LPARAM>(&all));
  return all;
}

bool IsClass(HWND window, const wchar_t* name) {
  wchar_t found[64] = {};
  GetClassNameW(window, found, 64);
  return _wcsicmp(found, name) == 0;
}

// WM_GETTEXT is carried across processes (a status bar answers it with its first part); the
// wait ends early only when the program hangs.
std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  DWORD_PTR got = 0;
  if (SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                          60000, &got) == 0) {
    return L"";
  }
  return text;
}

bool EndsWith(const std::wstring& text, const wchar_t* end) {
  const std::size_t n = std::wcslen(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// The controls the actions work, found by class, text and place as a user finds them.
struct Controls {
  HWND status = nullptr;
  HWND entry_box = nullptr;  // holds the sample entry at start
  HWND add = nullptr;
  HWND search_box = nullptr;  // the empty edit box below the entry list
  HWND search = nullptr;
  HWND results = nullptr;  // the lower of the two visible lists
};

Controls FindControls(HWND form) {
  Controls c;
  std::vector<std::pair<LONG, HWND>> lists, edits;
  for (HWND window : Descendants(form)) {
    RECT rect{};
    GetWindowRect(window, &rect);
    if (IsClass(window, STATUSCLASSNAMEW)) {
      c.status = window;
    } else if (IsClass(window, WC_BUTTONW)) {
      const std::wstring text = TextOf(window);
      if (text == L"添加") c.add = window;
      if (text == L"搜索") c.search = window;
    } else if (IsWindowVisible(window) && IsClass(window, WC_LISTBOXW)) {
      lists.push_back({rect.top, window});
    } else if (IsWindowVisible(window) && IsClass(window, WC_EDITW)) {
      edits.push_back({rect.top, window});
    }
  }
  LONG entries_top = LONG_MAX, results_top = LONG_MIN;
  for (auto [top, list] : lists) {
    if (top > results_top) {
      results_top = top;
      c.results = list;
    }
    entries_top = top < entries_top ? top : entries_top;
  }
  for (auto [top, edit] : edits) {
    if (TextOf(edit) == kSampleEntry) c.entry_box = edit;
    if (top > entries_top && top < results_top && TextOf(edit).empty()) c.search_box = edit;
  }
  return c;
}

// The text goes in as the user's typing would end: the box tells its parent of the change.
bool SetText(HWND box, const std::wstring& text) {
  DWORD_PTR got = 0;
  return SendMessageTimeoutW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                             SMTO_ABORTIFHUNG, 60000, &got) != 0 &&
         TextOf(box) == text;
}

// Clicks the button and waits for `done`, then for `confirmed` (looked at after the time is
// taken; one that fails takes the next look at both). The click is sent, not posted: it returns
// once the handler has run, so that no look at the window can come before the click (a sent
// question is answered before a posted click is taken).
template <class Done, class Confirmed>
double ClickAndTimeUntil(HWND button, Done done, Confirmed confirmed, double limit_ms) {
  const double start = NowMs();
  DWORD_PTR result = 0;
  if (SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, static_cast<UINT>(limit_ms),
                          &result) == 0) {
    return -1;
  }
  while (NowMs() - start < limit_ms) {
    if (done()) {
      const double ms = NowMs() - start;
      if (confirmed()) return ms;
    }
    Sleep(1);
  }
  return -1;
}

LRESULT CountOf(HWND list) {
  DWORD_PTR count = 0;
  if (SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 60000, &count) == 0) {
    return -1;
  }
  return static_cast<LRESULT>(count);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: start_probe.exe PATH\\lindavar.exe [TIMEOUT_MS [ACTION...]]\n");
    return 2;
  }
  const double timeout_ms = argc > 2 ? _wtof(argv[2]) : 60000.0;
  QueryPerformanceFrequency(&frequency);

  std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child = {};
  const double start = NowMs();
  if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &child)) {
    std::fprintf(stderr, "start_probe: cannot start the program (error %lu)\n", GetLastError());
    return 1;
  }

  double shown_ms = -1;
  HWND main_window = nullptr;
  HWND bar = nullptr;
  std::wstring last_text;
  while (NowMs() - start < timeout_ms) {
    if (WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0) break;  // it ended on its own
    Search search{child.dwProcessId, nullptr};
    EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      main_window = search.found;
      if (bar == nullptr) bar = FindControls(main_window).status;
      if (bar != nullptr) {
        last_text = TextOf(bar);
        if (last_text.rfind(kLoadTextStart, 0) == 0) {
          shown_ms = NowMs() - start;
          break;
        }
      }
    }
    Sleep(1);
  }

  bool failed = false;
  if (shown_ms < 0) {
    std::fprintf(stderr,
                 "start_probe: no load text within %.0f ms (window %s, last text %zu chars)\n",
                 timeout_ms, main_window != nullptr ? "found" : "not found", last_text.size());
    failed = true;
  } else {
    std::printf("start_ms=%.1f\n", shown_ms);
  }

  const Controls controls = main_window != nullptr ? FindControls(main_window) : Controls{};
  for (int i = 3; i < argc && !failed; ++i) {
    const std::wstring action = argv[i];
    if (action == L"wait" && i + 1 < argc) {
      Sleep(static_cast<DWORD>(_wtoi(argv[++i])));
    } else if (action == L"add" && i + 1 < argc && controls.entry_box != nullptr &&
               controls.add != nullptr) {
      const std::wstring entry = argv[++i];
      if (!SetText(controls.entry_box, entry)) {
        std::fprintf(stderr, "start_probe: the entry box does not take the entry\n");
        failed = true;
        break;
      }
      const double ms = ClickAndTimeUntil(
          controls.add,
          [&] {
            const std::wstring text = TextOf(controls.status);
            return text.rfind(kLoadTextStart, 0) != 0 && EndsWith(text, kCountTextEnd);
          },
          [] { return true; }, timeout_ms);
      if (ms < 0 || !TextOf(controls.entry_box).empty()) {
        std::fprintf(stderr, "start_probe: no count text after the Add (a box shown?)\n");
        failed = true;
        break;
      }
      std::printf("add_ms=%.1f\n", ms);
    } else if (action == L"search" && i + 2 < argc && controls.search_box != nullptr &&
               controls.search != nullptr && controls.results != nullptr) {
      const std::wstring keyword = argv[++i];
      const LRESULT rows = _wtoi(argv[++i]);
      if (!SetText(controls.search_box, keyword)) {
        std::fprintf(stderr, "start_probe: the search box does not take the keyword\n");
        failed = true;
        break;
      }
      // The list has nothing left to paint when no update region is left. That is looked at
      // first, and the time taken then: asking the count is a message, which the program
      // answers only once it has painted whatever else waits (the button just released), and
      // that is not the rows' time.
      const double ms = ClickAndTimeUntil(
          controls.search, [&] { return GetUpdateRect(controls.results, nullptr, FALSE) == FALSE; },
          [&] { return CountOf(controls.results) == rows; }, timeout_ms);
      if (ms < 0) {
        std::fprintf(stderr, "start_probe: the result list never counted %ld rows (it has %ld)\n",
                     static_cast<long>(rows), static_cast<long>(CountOf(controls.results)));
        failed = true;
        break;
      }
      std::printf("search_ms=%.1f\n", ms);
    } else if (action == L"memory") {
      PROCESS_MEMORY_COUNTERS counters{};
      counters.cb = sizeof counters;
      if (!GetProcessMemoryInfo(child.hProcess, &counters, sizeof counters)) {
        std::fprintf(stderr, "start_probe: no memory counters (error %lu)\n", GetLastError());
        failed = true;
        break;
      }
      std::printf("peak_working_set_bytes=%llu\n",
                  static_cast<unsigned long long>(counters.PeakWorkingSetSize));
    } else {
      std::fprintf(stderr, "start_probe: cannot do the action %ls (or its control is missing)\n",
                   action.c_str());
      failed = true;
    }
    std::fflush(stdout);
  }

  if (main_window != nullptr) PostMessageW(main_window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(child.hProcess, 10000) != WAIT_OBJECT_0) {
    TerminateProcess(child.hProcess, 1);
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return failed ? 1 : 0;
}
