// The real main window under Win32: built by the front end over a temporary hosts file and
// driven through the system's input queue and window messages, as a user drives it.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Version.h"
#include "Win32Ui.h"
#include "app/Layout.h"
#include "app/Program.h"
#include "app/Unit1.h"
#include "platform/Platform.h"
#include "platform/win32/Wide.h"
#include "support/RecordingShell.h"
#include "support/TempDir.h"
#include "vcl/Forms.h"
#include "vcl/Geometry.h"
#include "vcl/win32/Win32WidgetSet.h"
#include "vcl/win32/WindowProcGuard.h"

namespace lindavar::guitest {
namespace {

using support::ReadFileBytes;
using support::WriteFileBytes;

// The text hostsData starts with. It is an example, and adding it unchanged is refused with
// kSampleIsExample, which several tests use as an easy way to bring up a message box.
const std::wstring kSample = L"127.0.0.1 www.***.com";
const std::wstring kAskForAddress = L"请填写要屏蔽的网址.";
const std::wstring kSampleIsExample = L"这个是举例,你也屏蔽呀.";
const std::wstring kAlreadyThere = L"该词汇已经存在.";
const std::wstring kChangedElsewhere = L"Hosts文件已被其他程序修改, 已重新载入.";
const std::wstring kChangedElsewhereChooseAgain =
    L"Hosts文件已被其他程序修改, 已重新载入, 请重新选择要删除的记录.";

// The native window of a control, or null when the control has no peer. The test of hidden
// controls relies on that null; the others assert against it before they send messages.
HWND Window(const TControl* control) {
  return control->Peer() != nullptr ? static_cast<HWND>(control->Peer()->NativeHandle()) : nullptr;
}

std::vector<int> NativeSelection(HWND list) {
  // A list box without multiple selection answers LB_ERR, which is negative. It is taken as zero,
  // so the result is an empty vector instead of a huge allocation.
  const LRESULT count = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
  std::vector<int> rows(static_cast<std::size_t>(count > 0 ? count : 0));
  if (!rows.empty()) {
    SendMessageW(list, LB_GETSELITEMS, rows.size(), reinterpret_cast<LPARAM>(rows.data()));
  }
  return rows;
}

// The selection as the control holds it, in ascending row order, so that it can be compared
// directly with NativeSelection.
std::vector<int> VclSelection(const TListBox* list) {
  std::vector<int> rows;
  for (std::size_t i = 0; i < list->Count(); ++i) {
    if (list->Selected(i)) rows.push_back(static_cast<int>(i));
  }
  return rows;
}

// Gives each test its own temporary folder, hosts path, recording shell and widget set, and drives
// the form through native messages. A test calls StartWithFile or StartWithoutFolder first: until
// then form_ is null, and Form() and form() must not be used.
class GuiTest : public ::testing::Test {
 protected:
  GuiTest()
      : system_folder_(tmp_.File("system32")),
        shell_(system_folder_, std::string(1, support::kPathSeparator) + "hosts"),
        files_(platform::MakeFileSystem()) {}

  // The form goes first, while the widget set that made its windows is still registered and alive.
  // The application outlives this fixture, so its pointer to widgets_ is then cleared before that
  // member is destroyed. The last pump runs without a form and drains what the closing left in the
  // queue.
  ~GuiTest() override {
    form_.reset();
    Application().SetWidgetSet(nullptr);
    Pump(nullptr);
  }

  std::string HostsPath() const { return system_folder_ + support::kPathSeparator + "hosts"; }

  void StartWithFile(std::string_view bytes) {
    // A test may start several forms in turn, so the folder may already be there. The file is
    // written before Start, so that the form finds it when it loads.
    if (!support::IsDirectory(system_folder_)) support::MakeDirectory(system_folder_);
    WriteFileBytes(HostsPath(), bytes);
    Start();
  }
  // The system folder does not exist: the file is missing, and no save can succeed.
  void StartWithoutFolder() { Start(); }

  void Start() {
    InitApplication();
    // The widget set is registered before the form exists, and Show then builds the form's windows
    // with it. The pump lets the messages of the first display run before a test looks at
    // anything.
    Application().SetWidgetSet(&widgets_);
    form_ = CreateForm1(FormServices{*files_, shell_, platform::AnsiCodePage()});
    widgets_.Show(*form_);
    Pump(Form());
  }

  HWND Form() const { return static_cast<HWND>(form_->Handle()); }
  TForm1& form() const { return *form_; }

  // Types into an edit box as a user does: the focus on it, its text selected, the characters
  // through the input queue.
  void Type(TEdit* edit, const std::wstring& text) {
    HWND box = Window(edit);
    ASSERT_NE(box, nullptr);
    SetForegroundWindow(Form());
    SetFocus(box);
    // Selects the whole text, so what is typed replaces it instead of being inserted.
    SendMessageW(box, EM_SETSEL, 0, -1);
    // There are no characters to send for an empty text, so the Delete key removes the selection.
    if (text.empty()) {
      SendMessageW(box, WM_KEYDOWN, VK_DELETE, 1);
      SendMessageW(box, WM_KEYUP, VK_DELETE, static_cast<LPARAM>(0xC0000001u));
    } else {
      ASSERT_TRUE(SendText(text));
    }
    // Queued input arrives later, so this waits until the box shows the text. A fatal assertion
    // here leaves Type but not the calling test, which then goes on and fails at its own checks.
    ASSERT_TRUE(PumpUntil(Form(), [&] { return TextOf(box) == text; }))
        << "the box shows \"" << WideToUtf8(TextOf(box)) << "\"";
  }

  // BM_CLICK is sent, not posted, so the click handler has finished when it returns. A message box
  // opened by the handler runs inside this call, so a BoxWatcher has to exist before Press, or
  // nothing would close the box.
  void Press(TButton* button) {
    ASSERT_NE(Window(button), nullptr);
    SendMessageW(Window(button), BM_CLICK, 0, 0);
    Pump(Form());
  }

  void ClickRow(TListBox* list, int row, bool shift = false, bool ctrl = false) {
    HWND native = Window(list);
    ClickAt(native, RowPoint(native, row), shift, ctrl);
    Pump(Form());
  }

  void ClickLabel(TLabel* label) {
    ClickAt(Window(label), POINT{2, 2});
    Pump(Form());
  }

  // Asks the tab control where the tab lies and clicks its middle, so the click lands whatever the
  // font and scale.
  void ClickTab(int index) {
    HWND tabs = Window(form().PageControl1);
    RECT item{};
    SendMessageW(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    ClickAt(tabs, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    Pump(Form());
  }

  std::wstring Panel() const { return StatusText(Window(form().StatusBar1)); }
  std::optional<std::string> FileBytes() const { return ReadFileBytes(HostsPath()); }
  int NativeCount(const TListBox* list) const {
    return static_cast<int>(SendMessageW(Window(list), LB_GETCOUNT, 0, 0));
  }

  // The form's font as the window has it, and the scale the design takes on this screen: the
  // measured text height over the design's 12 pixels.
  int MeasuredTextHeight() const {
    // The edit box's font stands for the form's. It belongs to the window, so it is selected only
    // for the measurement; the device context gets its former font back before its release, and
    // the font is not deleted.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(Window(form().hostsData), WM_GETFONT, 0, 0));
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE zero{};
    GetTextExtentPoint32W(dc, L"0", 1, &zero);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return zero.cy;
  }
  // MulDiv rounds to the nearest whole number. With a measured height of 16, a design width of 463
  // becomes 617 (from 617.33) and a height of 504 becomes 672.
  int Scaled(int design) const { return MulDiv(design, MeasuredTextHeight(), 12); }

  static std::string WideToUtf8(const std::wstring& wide) {
    // WideCharToMultiByte treats a length of zero as an error, so the empty string is answered
    // here. Otherwise it is called twice, first for the size and then for the bytes.
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
  }

  // The order matters: system_folder_ is built from tmp_, and shell_ from system_folder_, and
  // members are initialised in the order they are declared. The form comes last, after everything
  // it is built with.
  support::TempDir tmp_;
  std::string system_folder_;
  support::RecordingShell shell_;
  std::unique_ptr<platform::FileSystem> files_;
  win32::Win32WidgetSet widgets_;
  std::unique_ptr<TForm1> form_;
};

// --- The window ---

TEST_F(GuiTest, WindowHasFixedFrameCaptionAndScaledClientArea) {
  StartWithFile("127.0.0.1 localhost\r\n");
  EXPECT_EQ(TextOf(Form()), L"Lindavar 2010 V2.0");
  const LONG style = GetWindowLongW(Form(), GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);

  // The design size is that of the client area. The frame is added around it, so the thickness of
  // the system's borders has no part in the check.
  RECT client{};
  GetClientRect(Form(), &client);
  EXPECT_EQ(client.right, Scaled(463));
  EXPECT_EQ(client.bottom, Scaled(504));
}

TEST_F(GuiTest, WindowIsCentredOnTheWholeDesktop) {
  StartWithFile("");
  RECT frame{};
  GetWindowRect(Form(), &frame);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // The virtual screen covers all monitors, and its origin is negative when a monitor stands to
  // the left of or above the primary one, so it has to be added to the centring offset.
  const int desktop_left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int desktop_top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  // A window 700 wide on a desktop 1920 wide starts 610 from its left edge. One wider than the
  // desktop would give a negative offset, which becomes 0 to keep its left side on screen.
  EXPECT_EQ(frame.left,
            desktop_left + std::max(0, (GetSystemMetrics(SM_CXVIRTUALSCREEN) - width) / 2));
  EXPECT_EQ(frame.top,
            desktop_top + std::max(0, (GetSystemMetrics(SM_CYVIRTUALSCREEN) - height) / 2));
}

TEST_F(GuiTest, WindowCanBeMinimisedButNeitherMaximisedNorResized) {
  StartWithFile("");
  RECT before{};
  GetWindowRect(Form(), &before);
  // Sent directly, since the frame has no maximise box to click: the window must refuse the
  // command itself, not merely lack the button.
  SendMessageW(Form(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  Pump(Form());
  EXPECT_FALSE(IsZoomed(Form()));
  RECT after{};
  GetWindowRect(Form(), &after);
  EXPECT_TRUE(EqualRect(&before, &after));

  // Minimising the form minimises the program: its taskbar window goes down, the form hides.
  HWND program = GetWindow(Form(), GW_OWNER);
  ASSERT_NE(program, nullptr);
  SendMessageW(Form(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Pump(Form());
  EXPECT_TRUE(IsIconic(program));
  EXPECT_FALSE(IsWindowVisible(Form()));
  // A click on the taskbar button restores it, and the form comes back where it was.
  SendMessageW(program, WM_SYSCOMMAND, SC_RESTORE, 0);
  Pump(Form());
  EXPECT_FALSE(IsIconic(program));
  EXPECT_TRUE(IsWindowVisible(Form()));
  EXPECT_FALSE(IsIconic(Form()));
  EXPECT_EQ(GetActiveWindow(), Form());
  GetWindowRect(Form(), &after);
  EXPECT_TRUE(EqualRect(&before, &after));
}

// --- The program file's version resource (this test program carries the same resources) ---

TEST(VersionResource, CarriesTheProjectVersionInChineseWithItsDescription) {
  wchar_t path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  const DWORD high = MAKELONG(LINDAVAR_VERSION_MINOR, LINDAVAR_VERSION_MAJOR);
  const DWORD low = MAKELONG(LINDAVAR_VERSION_TWEAK, LINDAVAR_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(std::string(LINDAVAR_VERSION_TEXT), "1.0.0.0");

  struct Translation {
    WORD language, code_page;
  }* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // The block could hold several translations. The size of one shows that there is exactly one,
  // the one whose values are checked next.
  ASSERT_EQ(length, sizeof(Translation));
  EXPECT_EQ(translation->language, 0x0804);
  EXPECT_EQ(translation->code_page, 936);

  auto text = [&](const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT chars = 0;
    // The key repeats the translation in hexadecimal: language 0804, then code page 03A8, which is
    // 936. If the two disagreed, the strings would not be found.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\080403A8\\") + name;
    if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &chars)) {
      return std::wstring(L"(missing)");
    }
    // The length counts the closing null, which is left out of the string. A length of 0 would
    // wrap around if 1 were taken from it, hence the test.
    return std::wstring(value, chars > 0 ? chars - 1 : 0);
  };
  EXPECT_EQ(text(L"FileDescription"), L"Lindavar");
  EXPECT_EQ(text(L"FileVersion"), L"" LINDAVAR_VERSION_TEXT);
  EXPECT_EQ(text(L"ProductVersion"), L"" LINDAVAR_VERSION_TEXT);
}

// --- The taskbar button and the window switcher ---

TEST_F(GuiTest, TaskbarShowsOneButtonWithTheApplicationTitleThatOwnsTheForm) {
  StartWithFile("127.0.0.1 localhost\r\n");
  // Collected by process, so a second taskbar button from any window of this test program would
  // fail the count.
  const std::vector<HWND> buttons = TaskbarWindows(GetCurrentProcessId());
  ASSERT_EQ(buttons.size(), 1u);
  HWND program = buttons[0];
  EXPECT_NE(program, Form());
  EXPECT_EQ(TextOf(program), L"Lindavar");
  EXPECT_EQ(GetWindow(Form(), GW_OWNER), program);
  // An owned window gets no taskbar button unless it carries WS_EX_APPWINDOW, so without that
  // style the owner's button stays the single one.
  EXPECT_EQ(GetWindowLongPtrW(Form(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
  EXPECT_NE(GetClassLongPtrW(program, GCLP_HICON), 0);
  // It is never seen: it has no size.
  RECT frame{};
  GetWindowRect(program, &frame);
  EXPECT_TRUE(IsRectEmpty(&frame));

  // The button follows the application's title.
  Application().SetTitle("Lindavar test");
  EXPECT_EQ(TextOf(program), L"Lindavar test");
  Application().SetTitle("Lindavar");
  EXPECT_EQ(TextOf(program), L"Lindavar");
}

TEST_F(GuiTest, SwitchingToTheProgramActivatesTheFormWithItsFocus) {
  StartWithFile("127.0.0.1 localhost\r\n");
  HWND program = GetWindow(Form(), GW_OWNER);
  ASSERT_NE(program, nullptr);
  // The focus is moved to the search box on purpose. Giving the focus to some default control on
  // return would then show up as a failure.
  HWND search = Window(form().EditSearch);
  SetFocus(search);
  ASSERT_EQ(GetFocus(), search);

  // Another program's window comes to the front (a window of this thread stands for it).
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                               100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  SetActiveWindow(other);
  Pump(Form());
  ASSERT_EQ(GetActiveWindow(), other);

  // Alt+Tab picks the program's window: the form is what becomes active, its focus kept.
  SwitchToThisWindow(program, TRUE);
  SetForegroundWindow(program);
  Pump(Form());
  EXPECT_EQ(GetActiveWindow(), Form());
  EXPECT_EQ(GetFocus(), search);

  // And from a minimised program, the switcher restores it.
  SendMessageW(Form(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Pump(Form());
  ASSERT_TRUE(IsIconic(program));
  SwitchToThisWindow(program, TRUE);
  Pump(Form());
  EXPECT_FALSE(IsIconic(program));
  EXPECT_TRUE(IsWindowVisible(Form()));
  EXPECT_EQ(GetActiveWindow(), Form());
  DestroyWindow(other);
}

TEST_F(GuiTest, ClosingTheProgramFromItsTaskbarButtonClosesTheForm) {
  StartWithFile("");
  HWND program = GetWindow(Form(), GW_OWNER);
  ASSERT_NE(program, nullptr);
  // Saved before the close, because the form gives up its window and the handle has to be tested
  // afterwards. For the same reason the pump below is given no form.
  HWND window = Form();
  SendMessageW(program, WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump(nullptr);
  EXPECT_FALSE(IsWindow(window));
  // The program's own window is not part of the form and is still there after the form has gone.
  EXPECT_TRUE(IsWindow(program));
}

TEST_F(GuiTest, FormFontIsSongTiTwelvePixelsHighAtThisResolution) {
  StartWithFile("");
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(Window(form().hostsData), WM_GETFONT, 0, 0));
  LOGFONTW logical{};
  ASSERT_NE(GetObjectW(font, sizeof(logical), &logical), 0);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  EXPECT_STREQ(logical.lfFaceName, L"宋体");
  // A negative height asks for the character height without the internal leading. Twelve pixels at
  // 96 dpi give -12, at 120 dpi -15 and at 144 dpi -18.
  EXPECT_EQ(logical.lfHeight, -MulDiv(12, dpi, 96));
  // Where the code page is not the Chinese one, the font of the Chinese character set is asked
  // for, so that the captions keep their characters.
  EXPECT_EQ(logical.lfCharSet, GetACP() == 936 ? ANSI_CHARSET : GB2312_CHARSET);
  EXPECT_EQ(logical.lfWeight, FW_NORMAL);
  EXPECT_FALSE(logical.lfItalic || logical.lfUnderline);
}

// Every control of the first page at its design place, scaled, inside the group box; the
// buttons with their captions.
TEST_F(GuiTest, FirstPageControlsStandAtTheirPlacesWithTheirCaptions) {
  StartWithFile("");
  HWND group = Window(form().GroupBox1);
  ASSERT_NE(group, nullptr);
  struct Expected {
    TControl* control;
    int left, top, width, height;
    const wchar_t* caption;  // nullptr: not checked
  };
  // Places are in design pixels, relative to the group box. The list boxes have no caption to
  // compare, so theirs is null.
  const Expected table[] = {
      {form().hostsData, 10, 31, 384, 20, kSample.c_str()},
      {form().ButtonSeQingWangZhiTianJia, 405, 30, 44, 22, L"添加"},
      {form().ButtonSeQingWangZhiShanChu, 405, 58, 44, 22, L"删除"},
      {form().EditSearch, 10, 223, 304, 20, L""},
      {form().ButtonSearch, 317, 220, 75, 25, L"搜索"},
      {form().ListBoxSearch, 10, 247, 384, 177, nullptr},
      {form().Button1, 403, 248, 43, 22, L"删除"},
      {form().ListBoxhosts, 10, 56, 384, 161, nullptr},
  };
  for (const Expected& row : table) {
    SCOPED_TRACE(row.control->Name());
    HWND window = Window(row.control);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetParent(window), group);
    const RECT rect = RectIn(window, group);
    // Position and size are scaled separately, each rounded by itself. With a text height of 16, a
    // left of 10 becomes 13 and a width of 384 becomes 512.
    EXPECT_EQ(rect.left, Scaled(row.left));
    EXPECT_EQ(rect.top, Scaled(row.top));
    EXPECT_EQ(rect.right - rect.left, Scaled(row.width));
    EXPECT_EQ(rect.bottom - rect.top, Scaled(row.height));
    if (row.caption != nullptr) {
      EXPECT_EQ(TextOf(window), row.caption);
    }
  }
}

TEST_F(GuiTest, LabelsSizeThemselvesToTheirCaptions) {
  StartWithFile("");
  struct Expected {
    TLabel* label;
    int left, top;
    const wchar_t* caption;
  };
  const Expected table[] = {
      {form().Label1, 10, 13, L"请输入屏蔽网址:"},
      {form().Label2, 18, 435, L"Orvanta网技术支持"},
      {form().Label19, 168, 435, L"恶意网站Hosts屏蔽文件"},
      {form().Label20, 368, 434, L"[检测更新]"},
      {form().Label3, 16, 24, L"Lindavar ver"},
      {form().Label17, 88, 328, L"我为人人 人人为我"},
  };
  for (const Expected& row : table) {
    SCOPED_TRACE(row.label->Name());
    HWND window = Window(row.label);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TextOf(window), row.caption);
    const RECT rect = RectIn(window, GetParent(window));
    EXPECT_EQ(rect.left, Scaled(row.left));
    EXPECT_EQ(rect.top, Scaled(row.top));
    // Measured with the label's own font as its window reports it, because Label17 has a larger
    // font than the rest of the form.
    HDC dc = GetDC(window);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, row.caption, static_cast<int>(wcslen(row.caption)), &extent);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    EXPECT_EQ(rect.right - rect.left, extent.cx);
    EXPECT_EQ(rect.bottom - rect.top, extent.cy);
    // The label's own bounds are that measure in design pixels: the least that scales back to
    // it, so that whatever lays the form out from them never cuts the caption short.
    const Scaling scale(MeasuredTextHeight());
    // If the text height is 16 and the caption measures 101, the width is 76: 76 scales to 101
    // after rounding, while 75 gives just 100.
    EXPECT_EQ(row.label->Width(), scale.Unscale(extent.cx));
    EXPECT_EQ(row.label->Height(), scale.Unscale(extent.cy));
  }
}

TEST_F(GuiTest, ALabelWhoseCaptionChangesTakesTheNewCaptionsSize) {
  StartWithFile("");
  TLabel* label = form().Label3;
  HWND window = Window(label);
  ASSERT_NE(window, nullptr);
  const RECT before = RectIn(window, GetParent(window));
  const int width_before = label->Width();
  // The window is measured right after this call, with no pump in between, so the label has to
  // resize at once and not on a later message.
  label->SetCaption("Lindavar ver 2.0.20100516 更新");
  const RECT after = RectIn(window, GetParent(window));
  EXPECT_GT(label->Width(), width_before);
  EXPECT_GT(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.left, before.left);  // it grows from its place
  EXPECT_EQ(after.top, before.top);
  HDC dc = GetDC(window);
  HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  const std::wstring caption = TextOf(window);
  SIZE extent{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  EXPECT_EQ(caption, L"Lindavar ver 2.0.20100516 更新");
  EXPECT_EQ(after.right - after.left, extent.cx);
  EXPECT_EQ(label->Width(), Scaling(MeasuredTextHeight()).Unscale(extent.cx));
}

TEST_F(GuiTest, NoTwoVisibleControlsOverlapOnEitherPage) {
  StartWithFile("");
  for (TControl* holder :
       {static_cast<TControl*>(form().GroupBox1), static_cast<TControl*>(form().GroupBox2)}) {
    HWND panel = Window(holder);
    std::vector<HWND> controls;
    for (HWND child : Descendants(panel)) {
      // Just direct children are compared, since anything nested deeper lies inside its own
      // parent. The style bit is read instead of calling IsWindowVisible, which also looks at the
      // parents and would drop every control of the page that is not in front.
      if (GetParent(child) == panel && (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) {
        controls.push_back(child);
      }
    }
    // Keeps the test from passing on an empty or nearly empty list, where the loops below would
    // have nothing to compare.
    ASSERT_GT(controls.size(), 5u);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      // Starting after i takes each pair once and keeps a control from being compared with itself.
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        EXPECT_FALSE(Overlap(RectIn(controls[i], panel), RectIn(controls[j], panel)))
            << WideToUtf8(TextOf(controls[i])) << " / " << WideToUtf8(TextOf(controls[j]));
      }
    }
  }
}

TEST_F(GuiTest, HiddenControlsHaveNoWindow) {
  StartWithFile("");
  for (TControl* hidden :
       {static_cast<TControl*>(form().ButtonSeQingWangZhiBaoCun),
        static_cast<TControl*>(form().ButtonJiaZai),
        static_cast<TControl*>(form().ListBoxSearchNum), static_cast<TControl*>(form().EditNum)}) {
    EXPECT_EQ(Window(hidden), nullptr) << hidden->Name();
  }
  // Looks for the captions among the real windows as well, so a button created without its control
  // knowing would also be found.
  for (const std::wstring caption : {L"保存", L"加载"}) {
    EXPECT_EQ(FindDescendant(Form(), L"Button", &caption), nullptr);
  }
}

TEST_F(GuiTest, StatusBarSpansTheBottomWithOnePanelAndNoGrip) {
  StartWithFile("a\r\nb\r\n");
  HWND bar = Window(form().StatusBar1);
  const RECT rect = RectIn(bar, Form());
  RECT client{};
  GetClientRect(Form(), &client);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.right, client.right);
  EXPECT_EQ(rect.bottom, client.bottom);
  EXPECT_EQ(rect.bottom - rect.top, Scaled(19));
  EXPECT_FALSE(GetWindowLongW(bar, GWL_STYLE) & SBARS_SIZEGRIP);
  int edges[4] = {};
  // There is room for four edges, but the bar answers with its number of parts, which is 1. An
  // edge of -1 means that the part runs to the right end of the bar.
  EXPECT_EQ(SendMessageW(bar, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)), 1);
  EXPECT_EQ(edges[0], -1);
  EXPECT_EQ(Panel(), L"Hosts文件大约有2条数据 【WinVista/Win7 下用户请以管理员身份运行.】");
}

TEST_F(GuiTest, PagesCoverTheTabsDisplayAreaAndTheGroupBoxesFillThem) {
  StartWithFile("");
  HWND tabs = Window(form().PageControl1);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
  for (int i = 0; i < 2; ++i) {
    wchar_t text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, i == 0 ? L"Hosts文件编辑" : L"关于我们");
  }
  RECT display{};
  GetClientRect(tabs, &display);
  // Turns the tab control's whole area into the part left for a page below the tabs. It is then
  // mapped to the form's coordinates, the ones RectIn gives for the pages.
  SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  MapWindowPoints(tabs, Form(), reinterpret_cast<POINT*>(&display), 2);
  // Both pages are checked, though the second is hidden: it must already have its place when its
  // tab is clicked.
  for (TTabSheet* page : {form().TabSheet1, form().TabSheet2}) {
    const RECT rect = RectIn(Window(page), Form());
    EXPECT_TRUE(EqualRect(&rect, &display)) << page->Name();
  }
  RECT page_client{};
  GetClientRect(Window(form().TabSheet1), &page_client);
  const RECT group = RectIn(Window(form().GroupBox1), Window(form().TabSheet1));
  EXPECT_TRUE(EqualRect(&group, &page_client));
  EXPECT_TRUE(IsWindowVisible(Window(form().TabSheet1)));
  EXPECT_FALSE(IsWindowVisible(Window(form().TabSheet2)));
}

// --- Typing, adding and the count panel ---

TEST_F(GuiTest, TypedEntryIsAddedSavedAndCounted) {
  StartWithFile("127.0.0.1 localhost\r\n# comment\r\n");
  Type(form().hostsData, L"http://127.0.0.1 ads.example.test/");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_EQ(FileBytes(), "127.0.0.1 localhost\r\n# comment\r\n127.0.0.1 ads.example.test\r\n");
  EXPECT_EQ(NativeCount(form().ListBoxhosts), 3);
  EXPECT_EQ(Panel(), L"3条数据");
  EXPECT_EQ(TextOf(Window(form().hostsData)), L"");
}

// --- A save that waits for a brief lock ---

// Saves through the file layer as the program does, its waits bound to the front end's modal wait.
class GuiWaitTest : public GuiTest {
 protected:
  GuiWaitTest() { files_ = platform::MakeFileSystem(waiter_); }

  // What the window's message loop did while the other program held the file.
  static inline std::atomic<bool> holding{false};
  static inline std::atomic<int> ticks_while_held{0};
  static inline HWND list = nullptr;
  static inline POINT first_row{};
  static inline HWND form_window = nullptr;
  static void CALLBACK Tick(HWND /*window*/, UINT /*message*/, UINT_PTR /*id*/, DWORD /*time*/) {
    if (!holding) return;
    // The first tick while the save waits gives the window a click and asks it to close, as
    // the user would.
    if (ticks_while_held++ == 0) {
      const LPARAM at = MAKELPARAM(first_row.x, first_row.y);
      PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
      PostMessageW(list, WM_LBUTTONUP, 0, at);
      PostMessageW(form_window, WM_CLOSE, 0, 0);
    }
  }

  ModalWaiter waiter_;
};

// Another program (a virus scanner, a backup tool) holds the file without sharing for 600 ms:
// the save waits and tries again, and meanwhile the window goes on with its messages (its
// timers fire) while a click given then runs no handler and the close asked for then waits for
// the save's end. The save then writes the file.
TEST_F(GuiWaitTest, WhileASaveWaitsForABriefLockTheWindowGoesOnWithItsMessages) {
  StartWithFile("127.0.0.1 localhost\r\n");
  list = Window(form().ListBoxhosts);
  first_row = RowPoint(list, 0);
  form_window = Form();
  Type(form().hostsData, L"127.0.0.1 locked.test");
  HANDLE held = CreateFileW(platform::WideFromUtf8(HostsPath()).c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  holding = true;
  ticks_while_held = 0;
  std::thread other_program([held] {
    Sleep(600);
    holding = false;
    CloseHandle(held);
  });
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, &Tick);
  SendMessageW(Window(form().ButtonSeQingWangZhiTianJia), BM_CLICK, 0, 0);
  const bool open_after_save = IsWindow(form_window) != FALSE;
  const std::vector<int> selected = VclSelection(form().ListBoxhosts);
  other_program.join();
  KillTimer(nullptr, timer);
  Pump(nullptr);
  EXPECT_GT(ticks_while_held.load(), 0) << "the window's messages waited for the save";
  EXPECT_EQ(FileBytes(), "127.0.0.1 localhost\r\n127.0.0.1 locked.test\r\n");
  EXPECT_TRUE(open_after_save) << "the window closed in the middle of its save";
  EXPECT_FALSE(IsWindow(form_window)) << "the close asked for during the save was lost";
  EXPECT_TRUE(selected.empty()) << "a click given during the wait selected a row";
}

// Another program rewrites the file (one line added, one removed) before an Add and before a
// Delete: the window shows what the file holds then, the Add goes into it, the Delete deletes
// nothing, and the box says so each time.
TEST_F(GuiTest, AnotherProgramsChangeIsLoadedAndToldBeforeAnAddAndADelete) {
  const std::string at_start = "127.0.0.1 localhost\r\n0.0.0.0 removed.example\r\n";
  const std::string other = "127.0.0.1 localhost\r\n10.8.0.1 vpn.example\r\n";
  StartWithFile(at_start);
  // Written after the form has loaded its copy, so that copy is now out of date. The other
  // program's version has to be loaded before the new entry is added to it.
  WriteFileBytes(HostsPath(), other);
  Type(form().hostsData, L"127.0.0.1 ads.example");
  {
    BoxWatcher watcher;
    Press(form().ButtonSeQingWangZhiTianJia);
    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_EQ(watcher.seen()[0].text, kChangedElsewhere);
  }
  EXPECT_EQ(FileBytes(), other + "127.0.0.1 ads.example\r\n");
  EXPECT_EQ(NativeCount(form().ListBoxhosts), 3);
  EXPECT_EQ(Panel(), L"3条数据");

  // Row 1 is the vpn entry at this moment. After the file is rewritten and loaded again, row 1 is
  // another line, so deleting by the old choice would remove an entry the user did not pick.
  ClickRow(form().ListBoxhosts, 1);
  WriteFileBytes(HostsPath(), at_start);
  {
    BoxWatcher watcher;
    Press(form().ButtonSeQingWangZhiShanChu);
    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_EQ(watcher.seen()[0].text, kChangedElsewhereChooseAgain);
  }
  EXPECT_EQ(FileBytes(), at_start);
  EXPECT_EQ(NativeCount(form().ListBoxhosts), 2);
  EXPECT_EQ(Panel(), L"2条数据");
}

// --- The window follows the file ---

std::wstring LoadText(int entries) {
  return L"Hosts文件大约有" + std::to_wstring(entries) +
         L"条数据 【WinVista/Win7 下用户请以管理员身份运行.】";
}

class FollowTest : public GuiTest {
 protected:
  // The program's loop as it runs while the window is idle: the messages, then a wait for input
  // or a watched folder's change; until `done` holds or `limit_ms` pass.
  bool IdleUntil(const std::function<bool()>& done, int limit_ms) {
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(limit_ms);
    for (;;) {
      Pump(Form());
      if (done()) return true;
      if (GetTickCount64() >= until) return false;
      widgets_.WaitForInputOrChange(20);
    }
  }
  void IdleFor(int ms) {
    IdleUntil([] { return false; }, ms);
  }
};

// Another program writes the file in place, then replaces it by a rename: within a second of
// each the list and the load text show it, with no box.
TEST_F(FollowTest, AnotherProgramsChangeShowsWithinASecondWithoutABox) {
  StartWithFile("127.0.0.1 localhost\r\n0.0.0.0 ads.example\r\n");
  BoxWatcher watcher;
  WriteFileBytes(HostsPath(), "127.0.0.1 localhost\r\n10.8.0.1 vpn.example\r\n");
  EXPECT_TRUE(
      IdleUntil([&] { return form().ListBoxhosts->Row(1) == "10.8.0.1 vpn.example"; }, 1000));
  EXPECT_EQ(NativeCount(form().ListBoxhosts), 2);
  EXPECT_EQ(Panel(), LoadText(2));
  const std::string beside = HostsPath() + ".new";
  WriteFileBytes(beside, "# replaced\r\n127.0.0.1 localhost\r\n10.8.0.1 vpn.example\r\n");
  ASSERT_TRUE(MoveFileExA(beside.c_str(), HostsPath().c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_TRUE(IdleUntil([&] { return NativeCount(form().ListBoxhosts) == 3; }, 1000));
  EXPECT_EQ(Panel(), LoadText(3));
  EXPECT_TRUE(watcher.seen().empty());
}

// The program's own save is no change: its count text stays (a reload would show the load
// text). A change while a box is open is not taken under the box, but once it has closed.
TEST_F(FollowTest, NoReloadForTheOwnSaveAndNoneUnderABoxUntilItCloses) {
  StartWithFile("127.0.0.1 localhost\r\n");
  Type(form().hostsData, L"127.0.0.1 b.example");
  Press(form().ButtonSeQingWangZhiTianJia);
  IdleFor(300);
  EXPECT_EQ(Panel(), L"2条数据");

  const std::string other = "127.0.0.1 localhost\r\n10.8.0.1 vpn.example\r\n0.0.0.0 c.example\r\n";
  Type(form().hostsData, L"");
  {
    BoxWatcher watcher;
    WriteFileBytes(HostsPath(), other);
    Press(form().ButtonSeQingWangZhiTianJia);  // asks for an address; the box's loop runs
    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_EQ(watcher.seen()[0].text, kAskForAddress);
    EXPECT_EQ(NativeCount(form().ListBoxhosts), 2);
    EXPECT_TRUE(IdleUntil([&] { return NativeCount(form().ListBoxhosts) == 3; }, 1000));
    EXPECT_EQ(watcher.seen().size(), 1u);
  }
  EXPECT_EQ(Panel(), LoadText(3));
  EXPECT_EQ(FileBytes(), other);
}

TEST_F(GuiTest, TypedChineseTextReachesTheEntryInTheAnsiCodePage) {
  if (GetACP() != 936) GTEST_SKIP() << "needs the Chinese code page";
  StartWithFile("");
  Type(form().hostsData, L"127.0.0.1 网站.test");
  // The control holds bytes of the code page, not UTF-8: the two Chinese characters take two bytes
  // each, and the same bytes go to the file.
  EXPECT_EQ(form().hostsData->Text(), "127.0.0.1 \xCD\xF8\xD5\xBE.test");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_EQ(FileBytes(), "127.0.0.1 \xCD\xF8\xD5\xBE.test\r\n");
}

// What is added is what was typed, byte for byte in the code page; a character the code page
// lacks becomes "?", never an ASCII look-alike: that would write another, working host name, or
// a "/" that Add then strips. Any code page; in GBK, the bytes themselves.
TEST_F(GuiTest, TypedLookAlikesAreAddedAsTypedNeverAsTheirAsciiTwins) {
  StartWithFile("");
  struct Case {
    wchar_t typed;
    const char* in_gbk;
  };
  const Case cases[] = {
      {L'\uFF0F', "\xA3\xAF"},  // the full-width solidus
      {L'\uFF47', "\xA3\xE7"},  // a full-width g
      {L'\u00B2', "?"},         // GBK has no superscript 2
      {L'\u00DD', "?"},         // nor a Y with acute
  };
  std::string file;
  int host = 0;
  for (const Case& c : cases) {
    // Each in a host of its own: two "?" in the same place would be refused as one line.
    const std::wstring number = std::to_wstring(++host);
    Type(form().hostsData, L"127.0.0.1 a" + std::wstring(1, c.typed) + L"b" + number + L".test");
    const std::string text = form().hostsData->Text();
    const std::string after = "b" + std::to_string(host) + ".test";
    ASSERT_TRUE(text.starts_with("127.0.0.1 a") && text.ends_with(after)) << text;
    const std::string added = text.substr(11, text.size() - 11 - after.size());
    // Whatever is not "?" must convert back to exactly the typed character. An ASCII look-alike
    // would come back as itself and fail here, in any code page.
    if (added != "?") {
      wchar_t back[4] = {};
      const int n =
          MultiByteToWideChar(CP_ACP, 0, added.data(), static_cast<int>(added.size()), back, 4);
      EXPECT_EQ(std::wstring(back, static_cast<std::size_t>(n > 0 ? n : 0)),
                std::wstring(1, c.typed))
          << "U+" << std::hex << static_cast<unsigned>(c.typed) << " became \"" << added << "\"";
    }
    if (GetACP() == 936) {
      EXPECT_EQ(added, c.in_gbk) << std::hex << static_cast<unsigned>(c.typed);
    }
    Press(form().ButtonSeQingWangZhiTianJia);
    file += text + "\r\n";
  }
  EXPECT_EQ(FileBytes(), file);
  EXPECT_EQ(NativeCount(form().ListBoxhosts), 4);
}

// Each refusal shows the message box: caption "Lindavar", no icon, one "OK" that is the default
// button, modal over the window; the focus goes back where it was.
TEST_F(GuiTest, RefusedEntriesShowTheMessageBox) {
  struct Case {
    const char* name;
    std::optional<std::wstring> typed;  // nullopt: the sample entry stays
    std::wstring message;
  };
  const Case cases[] = {
      {"empty", std::wstring(), kAskForAddress},
      {"sample", std::nullopt, kSampleIsExample},
      {"duplicate", std::wstring(L"127.0.0.1 LOCALHOST"), kAlreadyThere},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The previous form is destroyed before its file is rewritten, so each case starts with a
    // fresh window that holds the sample text again.
    form_.reset();
    StartWithFile("127.0.0.1 localhost\r\n");
    if (test.typed) {
      Type(form().hostsData, *test.typed);
    } else {
      // Typing would replace the sample, so this case just sets the focus and leaves the text as
      // the form made it.
      SetFocus(Window(form().hostsData));
    }
    BoxWatcher watcher;
    Press(form().ButtonSeQingWangZhiTianJia);
    ASSERT_EQ(watcher.seen().size(), 1u);
    const SeenBox& box = watcher.seen()[0];
    EXPECT_EQ(box.caption, L"Lindavar");
    EXPECT_EQ(box.text, test.message);
    EXPECT_FALSE(box.has_icon);
    EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_TRUE(box.first_button_is_default);
    EXPECT_EQ(box.owner, Form());
    // Recorded while the box was open, which shows that it was modal. The next check is made after
    // it has closed, when the form must accept input again.
    EXPECT_FALSE(box.owner_enabled);
    EXPECT_TRUE(IsWindowEnabled(Form()));
    // The click gave the button the focus; it has it again once the box is closed.
    EXPECT_EQ(GetFocus(), Window(form().ButtonSeQingWangZhiTianJia));
    EXPECT_EQ(FileBytes(), "127.0.0.1 localhost\r\n");
  }
}

TEST_F(GuiTest, CtrlCInTheMessageBoxCopiesItsSevenLines) {
  const std::wstring rule = L"---------------------------\r\n";
  // The seven lines are four rules with the caption, the text and the button between them. The
  // button's name is followed by three spaces, the layout Windows uses for its own message boxes.
  const std::wstring copied =
      rule + L"Lindavar\r\n" + rule + kSampleIsExample + L"\r\n" + rule + L"OK   \r\n" + rule;
  struct Case {
    const char* name;
    BoxWatcher::Keys keys;
    bool copies;
  };
  const Case cases[] = {
      {"ctrl", {'C', true, false, false}, true},
      {"ctrl shift", {'C', true, true, false}, false},
      {"ctrl alt", {'C', true, false, true}, false},
      {"plain", {'C', false, false, false}, false},
  };
  StartWithFile("");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A known text is put on the clipboard first, so that a key combination that must not copy can
    // be told from one that does.
    SetClipboardText(L"untouched");
    SetFocus(Window(form().hostsData));
    BoxWatcher watcher(test.keys);
    Press(form().ButtonSeQingWangZhiTianJia);
    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_EQ(watcher.seen()[0].clipboard, test.copies ? copied : L"untouched");
  }
}

TEST_F(GuiTest, MessageBoxWrapsWithinHalfTheScreenAndIsCentred) {
  StartWithFile("");
  std::string long_text;
  // Sixty phrases with no line break in them, far too long for one line, so the box has to break
  // the text itself.
  for (int i = 0; i < 60; ++i) long_text += "blocked address number " + std::to_string(i) + " ";
  SetFocus(Window(form().EditSearch));
  BoxWatcher watcher;
  Application().ShowMessageBox(long_text);
  ASSERT_EQ(watcher.seen().size(), 1u);
  EXPECT_EQ(GetFocus(), Window(form().EditSearch));
  const SeenBox& box = watcher.seen()[0];
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_LE(box.text_area.right - box.text_area.left, screen_width / 2);
  EXPECT_GT(box.text_area.bottom - box.text_area.top, 3 * 12);  // several lines
  const int centre_x = (box.frame.left + box.frame.right) / 2;
  const int centre_y = (box.frame.top + box.frame.bottom) / 2;
  // Halving whole numbers can drop half a pixel on either side, so the centres may differ by 1.
  EXPECT_NEAR(centre_x, screen_width / 2, 1);
  EXPECT_NEAR(centre_y, screen_height / 2, 1);
}

// A save that fails shows the default error box; the line stays, the panel keeps its text.
TEST_F(GuiTest, FailedSaveShowsTheErrorBoxAndKeepsTheLine) {
  // With no folder to write to, the load finds no file and the save fails. The panel starts empty
  // and has to stay so, because a count would suggest that the save had worked.
  StartWithoutFolder();
  EXPECT_EQ(Panel(), L"");
  Type(form().hostsData, L"127.0.0.1 blocked.test");
  BoxWatcher watcher;
  Press(form().ButtonSeQingWangZhiTianJia);
  ASSERT_EQ(watcher.seen().size(), 1u);
  const SeenBox& box = watcher.seen()[0];
  EXPECT_EQ(box.caption, L"Lindavar");
  EXPECT_TRUE(box.has_icon);
  EXPECT_EQ(box.buttons.size(), 1u);
  // Searching backwards from position 0 matches only at the start. The path that follows in the
  // message depends on the temporary folder and is not compared.
  EXPECT_EQ(box.text.rfind(L"Cannot create file \"", 0), 0u) << WideToUtf8(box.text);
  EXPECT_EQ(box.text.back(), L'.');
  EXPECT_FALSE(box.owner_enabled);
  // The entry stays in the list even though no file was written.
  EXPECT_EQ(NativeCount(form().ListBoxhosts), 1);
  EXPECT_EQ(Panel(), L"");
  EXPECT_EQ(GetFocus(), Window(form().ButtonSeQingWangZhiTianJia));
  EXPECT_FALSE(support::PathExists(HostsPath()));
}

// An error of any kind that reaches a window procedure is shown in the default error box, and
// the program goes on; none is swallowed, none unwinds through the system.
TEST_F(GuiTest, AnErrorOfNoKnownTypeFromAHandlerIsShownAndTheProgramGoesOn) {
  StartWithFile("a\r\n");
  int clicks = 0;
  form().ButtonSearch->OnClick = [&](TObject*) {
    // An int matches no handler for an exception class, so just a catch-all can stop it. The
    // second click returns normally and shows that the button and its window still work.
    if (++clicks == 1) throw 42;  // neither ours nor a standard exception
  };
  {
    BoxWatcher watcher;
    Press(form().ButtonSearch);
    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_EQ(watcher.seen()[0].text, L"Unknown error.");
    EXPECT_EQ(watcher.seen()[0].caption, L"Lindavar");
    EXPECT_TRUE(watcher.seen()[0].has_icon);
  }
  BoxWatcher watcher;
  Press(form().ButtonSearch);
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(watcher.seen().empty());
  EXPECT_TRUE(IsWindow(Form()));
}

TEST_F(GuiTest, TheWindowProceduresGuardShowsTheErrorAndTellsTheProcedure) {
  StartWithFile("");
  BoxWatcher watcher;
  bool after_the_error = false;
  // The guard's result tells the window procedure whether its work was finished: false after an
  // error, which it has shown by then, and true for the empty function further down.
  EXPECT_FALSE(win32::GuardWindowProc([&] {
    throw std::bad_alloc();
    after_the_error = true;
  }));
  EXPECT_FALSE(after_the_error);
  EXPECT_TRUE(win32::GuardWindowProc([] {}));
  ASSERT_EQ(watcher.seen().size(), 1u);
  EXPECT_EQ(watcher.seen()[0].text, L"std::bad_alloc.");
  EXPECT_TRUE(watcher.seen()[0].has_icon);
}

// --- Selecting and deleting ---

TEST_F(GuiTest, ShiftAndCtrlClicksSelectInTheEntryListAndDeleteRemovesThem) {
  StartWithFile("a\r\nb\r\nc\r\nd\r\ne\r\n");
  TListBox* list = form().ListBoxhosts;
  HWND native = Window(list);
  // A plain click on row 0 and a Shift click on row 2 select 0 to 2. The Ctrl clicks then switch
  // row 1 off and row 4 on, leaving 0, 2 and 4, so the deletion keeps b and d.
  ClickRow(list, 0);
  ClickRow(list, 2, /*shift=*/true);
  EXPECT_EQ(VclSelection(list), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(NativeSelection(native), (std::vector<int>{0, 1, 2}));
  ClickRow(list, 1, false, /*ctrl=*/true);
  ClickRow(list, 4, false, /*ctrl=*/true);
  EXPECT_EQ(VclSelection(list), (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(NativeSelection(native), (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(list->ItemIndex(), 4);

  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_EQ(FileBytes(), "b\r\nd\r\n");
  EXPECT_EQ(NativeCount(list), 2);
  EXPECT_TRUE(NativeSelection(native).empty());
  EXPECT_EQ(Panel(), L"2条数据");
}

TEST_F(GuiTest, ArrowKeysWithShiftExtendTheSelection) {
  StartWithFile("a\r\nb\r\nc\r\nd\r\n");
  TListBox* list = form().ListBoxhosts;
  // This click sets the fixed end of the selection. Each Shift+Down moves the other end by one,
  // from row 1 to row 3, and the item index goes with it.
  ClickRow(list, 1);
  SetFocus(Window(list));
  PressKey(Form(), VK_DOWN, /*shift=*/true);
  PressKey(Form(), VK_DOWN, /*shift=*/true);
  EXPECT_EQ(VclSelection(list), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list->ItemIndex(), 3);
}

TEST_F(GuiTest, ClickedSearchResultIsDeletedAndTheSearchRepeated) {
  StartWithFile("127.0.0.1 a.com\r\n127.0.0.1 b.net\r\n127.0.0.1 c.com\r\n");
  Type(form().EditSearch, L"*.COM");
  Press(form().ButtonSearch);
  TListBox* results = form().ListBoxSearch;
  // The asterisk stands for any text and case does not count, so a.com and c.com are found. Row 1
  // of the results is c.com, which is the third line of the file: the deletion has to go by the
  // found entry, not by the result's row number.
  ASSERT_EQ(NativeCount(results), 2);
  ClickRow(results, 1);
  EXPECT_EQ(results->ItemIndex(), 1);
  Press(form().Button1);
  EXPECT_EQ(FileBytes(), "127.0.0.1 a.com\r\n127.0.0.1 b.net\r\n");
  EXPECT_EQ(NativeCount(form().ListBoxhosts), 2);
  EXPECT_EQ(NativeCount(results), 1);
  EXPECT_EQ(Panel(), L"2条数据");
}

// The program's own changes of the entry list (an entry added at the end, a found entry deleted
// from the middle) leave the native selection as the control has it.
TEST_F(GuiTest, ProgramChangesKeepTheNativeSelectionInStep) {
  StartWithFile("127.0.0.1 a.com\r\n127.0.0.1 b.com\r\n127.0.0.1 c.com\r\n");
  TListBox* list = form().ListBoxhosts;
  ClickRow(list, 0);
  ClickRow(list, 2, false, /*ctrl=*/true);
  Type(form().hostsData, L"127.0.0.1 d.com");
  Press(form().ButtonSeQingWangZhiTianJia);
  ASSERT_EQ(NativeCount(list), 4);
  EXPECT_EQ(VclSelection(list), (std::vector<int>{0, 2}));
  EXPECT_EQ(NativeSelection(Window(list)), VclSelection(list));

  Type(form().EditSearch, L"b.com");
  Press(form().ButtonSearch);
  ClickRow(form().ListBoxSearch, 0);
  Press(form().Button1);
  // Removing b.com, the entry in the middle, moves c.com from row 2 to row 1. The selection has to
  // follow the entry, so {0, 2} becomes {0, 1}.
  ASSERT_EQ(NativeCount(list), 3);
  EXPECT_EQ(FileBytes(), "127.0.0.1 a.com\r\n127.0.0.1 c.com\r\n127.0.0.1 d.com\r\n");
  EXPECT_EQ(VclSelection(list), (std::vector<int>{0, 1}));  // a and c, moved up
  EXPECT_EQ(NativeSelection(Window(list)), VclSelection(list));
  EXPECT_EQ(SendMessageW(Window(list), LB_GETCARETINDEX, 0, 0), list->ItemIndex());
}

// A search replaces the result rows at once: the scroll bar follows each new count, shown for
// more rows than fit and gone for fewer, and the rows are drawn from the top.
TEST_F(GuiTest, EachSearchsRowsBringTheirOwnScrollBar) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += "127.0.0.1 many" + std::to_string(i) + ".test\r\n";
  bytes += "127.0.0.1 few.example\r\n";
  StartWithFile(bytes);
  HWND results = Window(form().ListBoxSearch);
  // Gives the largest scroll position, or -1 when there is no vertical bar. The maximum is the
  // index of the last row, so 300 rows give 299.
  auto scroll_bar = [&] {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    const bool shown = (GetWindowLongW(results, GWL_STYLE) & WS_VSCROLL) != 0;
    if (!shown || !GetScrollInfo(results, SB_VERT, &info)) return -1;
    return info.nMax;
  };
  struct Step {
    const wchar_t* keyword;
    int rows;
    int scroll_max;  // -1: no scroll bar
  };
  // "many1" finds 111 rows: many1 itself, many10 to many19 and many100 to many199, which is 1 + 10
  // + 100. It is searched twice because an equal count must still leave rows and scroll bar right.
  // "test" misses the few.example line and so finds 300.
  const Step steps[] = {{L"many", 300, 299},
                        {L"few", 1, -1},
                        {L"many1", 111, 110},
                        {L"many1", 111, 110},
                        {L"test", 300, 299}};
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "search " << step.rows);
    Type(form().EditSearch, step.keyword);
    // The rows are painted by the time the click returns, before anything else is painted.
    SendMessageW(Window(form().ButtonSearch), BM_CLICK, 0, 0);
    // Asked before the pump, which would paint the list and hide a repaint that came late.
    EXPECT_FALSE(GetUpdateRect(results, nullptr, FALSE));
    Pump(Form());
    ASSERT_EQ(NativeCount(form().ListBoxSearch), step.rows);
    EXPECT_EQ(scroll_bar(), step.scroll_max);
    EXPECT_EQ(SendMessageW(results, LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(SendMessageW(results, LB_GETCURSEL, 0, 0), form().ListBoxSearch->ItemIndex());
  }
}

TEST_F(GuiTest, AMillionLinesAppearInTheListAtOnce) {
  std::string bytes;
  constexpr int kLines = 1000000;
  bytes.reserve(kLines * 24);
  for (int i = 0; i < kLines; ++i) bytes += "127.0.0.1 h" + std::to_string(i) + ".test\r\n";
  StartWithFile(bytes);
  EXPECT_EQ(NativeCount(form().ListBoxhosts), kLines);
  EXPECT_EQ(Panel(), L"Hosts文件大约有1000000条数据 【WinVista/Win7 下用户请以管理员身份运行.】");
  HWND native = Window(form().ListBoxhosts);
  // The last row is brought into view first, since a mouse click can land only on a row that is on
  // screen.
  SendMessageW(native, LB_SETTOPINDEX, kLines - 1, 0);
  ClickRow(form().ListBoxhosts, kLines - 1);
  EXPECT_EQ(VclSelection(form().ListBoxhosts), std::vector<int>{kLines - 1});
  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_EQ(NativeCount(form().ListBoxhosts), kLines - 1);
  EXPECT_EQ(Panel(), L"999999条数据");
  // The file must be shorter by exactly the last line, the one that was clicked.
  EXPECT_EQ(FileBytes()->size(), bytes.size() - std::string("127.0.0.1 h999999.test\r\n").size());
}

// --- Keyboard: tab order, Enter and Esc ---

TEST_F(GuiTest, TabMovesThroughThePageInItsTabOrder) {
  StartWithFile("a\r\n");
  // The stops that Tab should reach after hostsData, in order. The ninth is hostsData again, which
  // shows that the order is a closed circle.
  const std::vector<HWND> order = {Window(form().ButtonSeQingWangZhiTianJia),
                                   Window(form().ButtonSeQingWangZhiShanChu),
                                   Window(form().EditSearch),
                                   Window(form().ButtonSearch),
                                   Window(form().ListBoxSearch),
                                   Window(form().Button1),
                                   Window(form().ListBoxhosts),
                                   Window(form().PageControl1),
                                   Window(form().hostsData)};
  SetFocus(Window(form().hostsData));
  for (std::size_t i = 0; i < order.size(); ++i) {
    PressKey(Form(), VK_TAB);
    EXPECT_EQ(GetFocus(), order[i]) << "after " << i + 1 << " Tab";
  }
  // The focus is on hostsData, the last element, so eight steps back lead to the add button at
  // index 0. Stopping at i = 1 keeps i - 1 from wrapping around.
  for (std::size_t i = order.size() - 1; i > 0; --i) {
    PressKey(Form(), VK_TAB, /*shift=*/true);
    EXPECT_EQ(GetFocus(), order[i - 1]) << "Shift+Tab back to " << i - 1;
  }
}

TEST_F(GuiTest, EnterAndEscInTheEditBoxPressNoButton) {
  StartWithFile("a\r\n");
  SetFocus(Window(form().hostsData));
  BoxWatcher watcher;
  // The box still holds the sample entry. If Enter pressed the add button, the refusal would open
  // a message box and the watcher would see it.
  PressKey(Form(), VK_RETURN);
  PressKey(Form(), VK_ESCAPE);
  EXPECT_TRUE(watcher.seen().empty());
  EXPECT_TRUE(IsWindow(Form()));
  EXPECT_EQ(FileBytes(), "a\r\n");
  EXPECT_EQ(form().hostsData->Text(), "127.0.0.1 www.***.com");
}

TEST_F(GuiTest, EnterPressesTheButtonThatHasTheFocus) {
  StartWithFile("a\r\n");
  SetFocus(Window(form().ButtonSeQingWangZhiTianJia));
  BoxWatcher watcher;
  PressKey(Form(), VK_RETURN);
  // The refusal of the sample entry proves that Enter reached the add button, with nothing written
  // to the file.
  ASSERT_EQ(watcher.seen().size(), 1u);
  EXPECT_EQ(watcher.seen()[0].text, kSampleIsExample);
}

// hostsData names an input method; where none of that name is installed, entering and leaving
// the box leaves the keyboard layout the program started with.
TEST_F(GuiTest, FocusInAndOutOfTheEntryBoxKeepsTheStartingLayoutWithoutThatInputMethod) {
  StartWithFile("");
  const HKL starting = GetKeyboardLayout(0);
  SetFocus(Window(form().hostsData));
  Pump(Form());
  SetFocus(Window(form().EditSearch));
  Pump(Form());
  EXPECT_EQ(GetKeyboardLayout(0), starting);
}

// --- The About page and the links ---

TEST_F(GuiTest, ClickingTheSecondTabShowsTheAboutPage) {
  StartWithFile("");
  ClickTab(1);
  // The control's own active page and the visibility of the native pages are checked separately,
  // since a click could change one without the other.
  EXPECT_EQ(form().PageControl1->ActivePage(), form().TabSheet2);
  EXPECT_TRUE(IsWindowVisible(Window(form().TabSheet2)));
  EXPECT_FALSE(IsWindowVisible(Window(form().TabSheet1)));
  EXPECT_EQ(TextOf(Window(form().Edit_Ver)), L"2.0.20100516");
  ClickTab(0);
  EXPECT_EQ(form().PageControl1->ActivePage(), form().TabSheet1);
  EXPECT_TRUE(IsWindowVisible(Window(form().TabSheet1)));
}

// The update notes are the program's own Chinese lines, and must read so whatever the system's
// code page.
// In the multi-line notes Tab moves on rather than typing a tab, and Esc closes nothing.
TEST_F(GuiTest, TabAndEscInTheUpdateNotesMoveOnAndCloseNothing) {
  StartWithFile("");
  ClickTab(1);
  HWND memo = Window(form().Memo_Updatelog);
  // Kept for the comparison after Tab, which would show a tab character typed into the notes.
  const std::wstring notes = TextOf(memo);
  SetFocus(memo);
  PressKey(Form(), VK_ESCAPE);
  EXPECT_TRUE(IsWindow(Form()));
  EXPECT_TRUE(IsWindowVisible(Window(form().GroupBox2)));
  EXPECT_EQ(GetFocus(), memo);
  PressKey(Form(), VK_TAB);
  EXPECT_NE(GetFocus(), memo);
  EXPECT_EQ(TextOf(memo), notes);
  PressKey(Form(), VK_TAB, /*shift=*/true);
  EXPECT_EQ(GetFocus(), memo);
}

TEST_F(GuiTest, UpdateNotesShowTheirChineseLines) {
  StartWithFile("");
  EXPECT_EQ(TextOf(Window(form().Memo_Updatelog)),
            L"1.修正了个别时候无法读取hosts文件的情况\r\n2.美化了程序皮肤\r\n3.加入了多选删除");
}

TEST_F(GuiTest, MottoHasItsOwnTwentyNinePixelFont) {
  StartWithFile("");
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(Window(form().Label17), WM_GETFONT, 0, 0));
  LOGFONTW logical{};
  ASSERT_NE(GetObjectW(font, sizeof(logical), &logical), 0);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // The design's 29 pixels follow the screen's resolution like the form's font: -29 at 96 dpi, -36
  // at 120 dpi (from 36.25).
  EXPECT_EQ(logical.lfHeight, -MulDiv(29, dpi, 96));
  EXPECT_STREQ(logical.lfFaceName, L"宋体");
}

TEST_F(GuiTest, LinkLabelsHaveTheirColoursAndCursors) {
  StartWithFile("");
  struct Case {
    TLabel* label;
    COLORREF colour;
    const wchar_t* cursor;
  };
  const Case cases[] = {
      {form().Label2, RGB(0, 0, 255), IDC_HELP},  {form().Label19, RGB(0, 128, 0), IDC_HAND},
      {form().Label20, RGB(255, 0, 0), IDC_HELP}, {form().Label6, RGB(0, 128, 0), IDC_HAND},
      {form().Label18, RGB(0, 128, 0), IDC_HAND},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label->Name());
    HWND label = Window(test.label);
    HWND parent = GetParent(label);
    HDC dc = GetDC(label);
    // A static control asks its parent for its colours with this message before it paints. Sending
    // it by hand lets the parent set the text colour in this device context, where it can be read.
    SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(label));
    EXPECT_EQ(GetTextColor(dc), test.colour);
    ReleaseDC(label, dc);
    // TRUE means that the parent has set the cursor and the default handling must not replace it.
    // System cursors are shared, so loading the same one again gives the same handle, and the next
    // check can compare handles.
    EXPECT_EQ(SendMessageW(parent, WM_SETCURSOR, reinterpret_cast<WPARAM>(label),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, test.cursor));
  }
}

TEST_F(GuiTest, ClickedLinksOpenTheirAddressWithTheWindowAsOwner) {
  StartWithFile("");
  ClickLabel(form().Label2);
  ClickTab(1);
  ClickLabel(form().Label6);
  ASSERT_EQ(shell_.opened().size(), 2u);
  EXPECT_EQ(shell_.opened()[0].address, shell_.opened()[1].address);
  EXPECT_EQ(shell_.opened()[0].owner_window, Form());
  EXPECT_TRUE(shell_.opened()[0].address.ends_with("2.0.20100516"));

  // Typed while the About page is in front, since the version box lies there and needs the focus.
  // Label20 is on the first page, so the tab is switched back before the click. Its address takes
  // the box's text as it stands then, spaces and "&" included.
  Type(form().Edit_Ver, L"9 & 9");
  ClickTab(0);
  ClickLabel(form().Label20);
  ASSERT_EQ(shell_.opened().size(), 3u);
  EXPECT_TRUE(shell_.opened()[2].address.ends_with("ver=9 & 9")) << shell_.opened()[2].address;
}

TEST_F(GuiTest, PlainLabelsOpenNothing) {
  StartWithFile("");
  ClickLabel(form().Label1);
  // Label1 is on the first page and the other four on the second, so the tab has to be changed
  // before they can be clicked.
  ClickTab(1);
  for (TLabel* label : {form().Label3, form().Label4, form().Label5, form().Label17}) {
    ClickLabel(label);
  }
  EXPECT_TRUE(shell_.opened().empty());
  EXPECT_TRUE(IsWindowEnabled(Form()));
}

}  // namespace
}  // namespace lindavar::guitest
