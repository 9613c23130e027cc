// Times the start of lindavar.exe as its user sees it: from starting the process to the load
// text in the status bar of its main window; then closes the window. A Win32 program of its own,
// run under wine by bench/run.
//
//   start_probe.exe PATH\lindavar.exe [TIMEOUT_MS]
//
// Prints "start_ms=<ms>" and exits 0, or prints why not and exits 1.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kTitle[] = L"Lindavar 2010 V2.0";
constexpr wchar_t kLoadTextStart[] = L"Hosts文件大约有";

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

BOOL CALLBACK FindStatusBar(HWND hwnd, LPARAM param) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  if (_wcsicmp(name, STATUSCLASSNAMEW) == 0) {
    *reinterpret_cast<HWND*>(param) = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The text of the bar's first part. WM_GETTEXT gives it and is carried across processes;
// SB_GETTEXTW is not, so it needs a buffer inside the other process.
std::wstring PartText(HWND bar, HANDLE process) {
  wchar_t text[256] = {};
  DWORD_PTR got = 0;
  if (SendMessageTimeoutW(bar, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                          1000, &got) != 0 &&
      got > 0) {
    return text;
  }
  void* remote = VirtualAllocEx(process, nullptr, sizeof text, MEM_COMMIT, PAGE_READWRITE);
  if (remote == nullptr) return L"";
  std::wstring result;
  if (SendMessageTimeoutW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG,
                          1000, &got) != 0) {
    SIZE_T read = 0;
    if (ReadProcessMemory(process, remote, text, sizeof text - sizeof(wchar_t), &read)) {
      result = text;
    }
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: start_probe.exe PATH\\lindavar.exe [TIMEOUT_MS]\n");
    return 2;
  }
  const double timeout_ms = argc > 2 ? _wtof(argv[2]) : 60000.0;
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  auto elapsed_ms = [&] {
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
  };

  std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child = {};
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &child)) {
    std::fprintf(stderr, "start_probe: cannot start the program (error %lu)\n", GetLastError());
    return 1;
  }

  double shown_ms = -1;
  HWND main_window = nullptr;
  std::wstring last_text;
  while (elapsed_ms() < timeout_ms) {
    if (WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0) break;  // it ended on its own
    Search search{child.dwProcessId, nullptr};
    EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      main_window = search.found;
      HWND bar = nullptr;
      EnumChildWindows(main_window, FindStatusBar, reinterpret_cast<LPARAM>(&bar));
      if (bar != nullptr) {
        last_text = PartText(bar, child.hProcess);
        if (last_text.rfind(kLoadTextStart, 0) == 0) {
          shown_ms = elapsed_ms();
          break;
        }
      }
    }
    Sleep(1);
  }

  if (main_window != nullptr) PostMessageW(main_window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(child.hProcess, 10000) != WAIT_OBJECT_0) {
    TerminateProcess(child.hProcess, 1);
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);

  if (shown_ms < 0) {
    std::fprintf(stderr,
                 "start_probe: no load text within %.0f ms (window %s, last text %zu chars)\n",
                 timeout_ms, main_window != nullptr ? "found" : "not found", last_text.size());
    return 1;
  }
  std::printf("start_ms=%.1f\n", shown_ms);
  return 0;
}
