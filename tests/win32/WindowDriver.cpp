// Drives a running lindavar.exe from another process, as a user at the desktop would:
//   smoke <lindavar.exe>  prepares the system's hosts file, starts the program, adds an entry
//                         through its window, checks the file's bytes and the count panel, its
//                         taskbar button, minimises and restores it, and closes it (exit code 0
//                         when everything held);
//   wait                  waits for the program's window and prints its frame "x y width height";
//   page <n>              switches the window to its page n (1 or 2);
//   type <text>           types the text into the entry box (as a paste would);
//   press <caption>       presses the visible button of that caption the way a click does, waits
//                         for the box the program then shows and prints its frame;
//   start-box             waits for a box the program shows at its start, before its window, and
//                         prints the box's frame;
//   dismiss               presses the shown box's button and waits for the box to go;
//   close                 closes the window and waits for the program to end.
// Only ever run inside a wine prefix (or on a machine) made for the purpose: `smoke` rewrites
// the system's hosts file.
#include <windows.h>

#include <commctrl.h>

#include <climits>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kFormClass[] = L"LindavarForm";
constexpr char kPrepared[] = "127.0.0.1 localhost\r\n# prepared by the smoke test\r\n";
constexpr wchar_t kTyped[] = L"http://127.0.0.1 smoke.example.test/";
constexpr char kAdded[] = "127.0.0.1 smoke.example.test\r\n";

int failures = 0;

void Check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
  if (!ok) ++failures;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[128] = {};
  GetClassNameW(window, name, 128);
  return name;
}

// WM_GETTEXT is carried across processes (a status bar answers it with its first part).
std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
  return text;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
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

HWND FindChild(HWND root, const wchar_t* window_class, const wchar_t* text = nullptr) {
  for (HWND window : Descendants(root)) {
    if (_wcsicmp(ClassOf(window).c_str(), window_class) != 0) continue;
    if (text == nullptr || TextOf(window) == text) return window;
  }
  return nullptr;
}

template <class Done>
bool WaitFor(Done done, int limit_ms = 20000) {
  for (int waited = 0; waited < limit_ms; waited += 50) {
    if (done()) return true;
    Sleep(50);
  }
  return done();
}

HWND FindForm(DWORD process_id = 0) {
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, kFormClass, nullptr)) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if ((process_id == 0 || owner == process_id) && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

BOOL CALLBACK CollectTaskbarWindow(HWND window, LPARAM search) {
  auto& [process_id, found] = *reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(search);
  DWORD owner_process = 0;
  GetWindowThreadProcessId(window, &owner_process);
  if (owner_process != process_id || !IsWindowVisible(window)) return TRUE;
  const LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  const bool unowned = GetWindow(window, GW_OWNER) == nullptr;
  if ((ex_style & WS_EX_APPWINDOW) != 0 || (unowned && (ex_style & WS_EX_TOOLWINDOW) == 0)) {
    found.push_back(window);
  }
  return TRUE;
}

// The process's windows that the taskbar and the window switcher show a button for.
std::vector<HWND> TaskbarWindows(DWORD process_id) {
  std::pair<DWORD, std::vector<HWND>> search{process_id, {}};
  EnumWindows(&CollectTaskbarWindow, reinterpret_cast<LPARAM>(&search));
  return search.second;
}

std::wstring HostsPath() {
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  return std::wstring(system) + L"\\drivers\\etc\\hosts";
}

std::string ReadBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Unicode characters through the input queue, into the focused window of the foreground one.
bool SendText(const std::wstring& text) {
  std::vector<INPUT> inputs;
  for (wchar_t ch : text) {
    INPUT key{};
    key.type = INPUT_KEYBOARD;
    key.ki.wScan = ch;
    key.ki.dwFlags = KEYEVENTF_UNICODE;
    inputs.push_back(key);
    key.ki.dwFlags |= KEYEVENTF_KEYUP;
    inputs.push_back(key);
  }
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

int Smoke(const wchar_t* program) {
  const std::wstring hosts = HostsPath();
  Check(WriteBytes(hosts, kPrepared), "the prepared hosts file is written");

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + std::wstring(program) + L"\"";
  if (!CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::printf("FAIL: cannot start %s (error %lu)\n", Utf8(program).c_str(), GetLastError());
    return 1;
  }
  WaitForInputIdle(process.hProcess, 20000);
  HWND form = nullptr;
  // A start can take minutes where the program's processor is emulated; one that ends before
  // its window opens fails at once.
  auto opened_or_ended = [&] {
    form = FindForm(process.dwProcessId);
    return form != nullptr || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
  };
  WaitFor(opened_or_ended, 600000);
  Check(form != nullptr, "the main window opens");
  if (form == nullptr) {
    TerminateProcess(process.hProcess, 1);
    return 1;
  }
  Check(TextOf(form) == L"Lindavar 2010 V2.0", "the window's caption");
  HWND status = FindChild(form, STATUSCLASSNAMEW);
  const std::wstring load_text =
      L"Hosts文件大约有2条数据 【WinVista/Win7 下用户请以管理员身份运行.】";
  Check(status != nullptr && WaitFor([&] { return TextOf(status) == load_text; }),
        "the count panel shows the load text for 2 entries");
  const wchar_t* sample = L"127.0.0.1 www.***.com";
  HWND edit = FindChild(form, WC_EDITW, sample);
  HWND add = FindChild(form, WC_BUTTONW, L"添加");
  // The entry list stands above the result list.
  HWND list = nullptr;
  LONG list_top = LONG_MAX;
  for (HWND window : Descendants(form)) {
    RECT rect{};
    if (_wcsicmp(ClassOf(window).c_str(), WC_LISTBOXW) != 0 || !GetWindowRect(window, &rect)) {
      continue;
    }
    if (rect.top < list_top) {
      list = window;
      list_top = rect.top;
    }
  }
  Check(edit != nullptr && add != nullptr && list != nullptr,
        "the edit box with the sample entry, the Add button and the entry list");
  if (edit == nullptr || add == nullptr || list == nullptr) {
    PostMessageW(form, WM_CLOSE, 0, 0);
    return 1;
  }
  Check(SendMessageW(list, LB_GETCOUNT, 0, 0) == 2, "the entry list holds the file's 2 lines");

  // The user clicks into the box, selects its text and types over it.
  SetForegroundWindow(form);
  RECT box{};
  GetClientRect(edit, &box);
  const LPARAM middle = MAKELPARAM(box.right / 2, box.bottom / 2);
  SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, middle);
  SendMessageW(edit, WM_LBUTTONUP, 0, middle);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  Check(SendText(kTyped), "the keys are taken by the input queue");
  Check(WaitFor([&] { return TextOf(edit) == kTyped; }), "the typed text shows in the box");
  SendMessageW(add, BM_CLICK, 0, 0);

  Check(WaitFor([&] { return TextOf(status) == L"3条数据"; }), "the count panel shows 3条数据");
  Check(ReadBytes(hosts) == std::string(kPrepared) + kAdded,
        "the hosts file holds the prepared lines and the added entry, each ended by CR LF");
  Check(SendMessageW(list, LB_GETCOUNT, 0, 0) == 3, "the entry list holds 3 lines");
  Check(TextOf(edit).empty(), "the edit box is emptied");

  const std::vector<HWND> buttons = TaskbarWindows(process.dwProcessId);
  HWND application = GetWindow(form, GW_OWNER);
  Check(buttons.size() == 1 && buttons[0] == application && TextOf(application) == L"Lindavar",
        "the taskbar shows one button, \"Lindavar\", the owner of the main window");
  if (application != nullptr) {
    PostMessageW(form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Check(WaitFor([&] { return IsIconic(application) && !IsWindowVisible(form); }),
          "minimising the window minimises the program and hides the window");
    PostMessageW(application, WM_SYSCOMMAND, SC_RESTORE, 0);
    Check(WaitFor([&] { return !IsIconic(application) && IsWindowVisible(form); }),
          "the taskbar button restores it");
  }

  PostMessageW(form, WM_CLOSE, 0, 0);
  const bool ended = WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0;
  DWORD exit_code = 1;
  GetExitCodeProcess(process.hProcess, &exit_code);
  Check(ended && exit_code == 0, "closing the window ends the program with exit code 0");
  if (!ended) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return failures == 0 ? 0 : 1;
}

// Prints a window's frame as "x y width height".
void PrintFrame(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  std::printf("%ld %ld %ld %ld\n", frame.left, frame.top, frame.right - frame.left,
              frame.bottom - frame.top);
}

int WaitAndPrintFrame() {
  HWND form = nullptr;
  if (!WaitFor([&] { return (form = FindForm()) != nullptr; })) return 1;
  // Let the first paint finish.
  Sleep(500);
  PrintFrame(form);
  return 0;
}

int ShowPage(int page) {
  HWND form = FindForm();
  HWND tabs = form != nullptr ? FindChild(form, WC_TABCONTROLW) : nullptr;
  if (tabs == nullptr) return 1;
  // As the keyboard does it: the tab control tells its parent of the change.
  SendMessageW(tabs, TCM_SETCURFOCUS, static_cast<WPARAM>(page - 1), 0);
  return SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == page - 1 ? 0 : 1;
}

BOOL CALLBACK CollectBox(HWND window, LPARAM search) {
  auto& [process_id, found] = *reinterpret_cast<std::pair<DWORD, HWND>*>(search);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == process_id && IsWindowVisible(window) && ClassOf(window) == L"#32770") {
    found = window;
    return FALSE;
  }
  return TRUE;
}

// The box the program shows over its form, or null.
HWND ShownBox(HWND form) {
  std::pair<DWORD, HWND> search{0, nullptr};
  GetWindowThreadProcessId(form, &search.first);
  EnumWindows(&CollectBox, reinterpret_cast<LPARAM>(&search));
  return search.second;
}

int Type(const std::wstring& text) {
  HWND form = FindForm();
  HWND edit = form != nullptr ? FindChild(form, WC_EDITW, L"127.0.0.1 www.***.com") : nullptr;
  if (edit == nullptr) return 1;
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return TextOf(edit) == text ? 0 : 1;
}

int PressAndPrintBox(const std::wstring& caption) {
  HWND form = FindForm();
  if (form == nullptr) return 1;
  HWND button = nullptr;
  for (HWND window : Descendants(form)) {
    if (_wcsicmp(ClassOf(window).c_str(), WC_BUTTONW) == 0 && IsWindowVisible(window) &&
        TextOf(window) == caption) {
      button = window;
      break;  // the page shown comes first; a button of the same caption on another may follow
    }
  }
  if (button == nullptr) return 1;
  PostMessageW(button, BM_CLICK, 0, 0);  // returns at once: the box stays open meanwhile
  HWND box = nullptr;
  if (!WaitFor([&] { return (box = ShownBox(form)) != nullptr; })) return 1;
  Sleep(500);  // its first paint
  PrintFrame(box);
  return 0;
}

// A box the program shows before its form (at its start), found by the application's title.
HWND StartBox() {
  HWND box = FindWindowW(L"#32770", L"Lindavar");
  return box != nullptr && IsWindowVisible(box) ? box : nullptr;
}

int WaitAndPrintStartBox() {
  HWND box = nullptr;
  if (!WaitFor([&] { return (box = StartBox()) != nullptr; })) return 1;
  Sleep(500);  // its first paint
  PrintFrame(box);
  return 0;
}

int Dismiss() {
  HWND form = FindForm();
  HWND box = form != nullptr ? ShownBox(form) : StartBox();
  if (box == nullptr) return 1;
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return WaitFor([&] { return IsWindow(box) == FALSE || IsWindowVisible(box) == FALSE; }) ? 0 : 1;
}

int Close() {
  HWND form = FindForm();
  if (form == nullptr) return 1;
  DWORD process_id = 0;
  GetWindowThreadProcessId(form, &process_id);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, process_id);
  PostMessageW(form, WM_CLOSE, 0, 0);
  const bool ended = process != nullptr && WaitForSingleObject(process, 20000) == WAIT_OBJECT_0;
  if (process != nullptr) CloseHandle(process);
  return ended ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"smoke" && argc > 2) return Smoke(argv[2]);
  if (command == L"wait") return WaitAndPrintFrame();
  if (command == L"page" && argc > 2) return ShowPage(_wtoi(argv[2]));
  if (command == L"type" && argc > 2) return Type(argv[2]);
  if (command == L"press" && argc > 2) return PressAndPrintBox(argv[2]);
  if (command == L"start-box") return WaitAndPrintStartBox();
  if (command == L"dismiss") return Dismiss();
  if (command == L"close") return Close();
  std::fprintf(stderr,
               "usage: lindavar_driver smoke <lindavar.exe> | wait | page <n> | type <text> | "
               "press <caption> | dismiss | close\n");
  return 2;
}
