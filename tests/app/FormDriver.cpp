// The form driver: a temporary system folder with the hosts file where the program looks for it.
#include "FormDriver.h"

#include <algorithm>

#include "core/AnsiText.h"
#include "platform/Platform.h"
#include "vcl/ListInput.h"

namespace lindavar::apptest {

// Builds the world each form test runs in and turns its results into plain strings. The
// constructor makes the folders and paths, a Start function creates the form on them, and clicks
// then go through Application().Dispatch while typed text goes straight to the edit box. Boxes are
// recorded in the shared Application, so they are cleared before and after each test.
std::string Message(std::string_view text) { return "message: " + std::string(text); }
std::string Error(std::string_view text) { return "error: " + std::string(text); }

std::string LoadText(int entries) {
  return "Hosts文件大约有" + IntToStr(entries) +
         "条数据 【WinVista/Win7 下用户请以管理员身份运行.】";
}
std::string CountText(int entries) { return IntToStr(entries) + "条数据"; }

FormTest::FormTest()
    : system_folder_(tmp_.path()),
      shell_(system_folder_, platform::MakeShell()->HostsPathInSystemFolder()),
      code_page_(platform::AnsiCodePage()) {
  // The real suffix ("\drivers\etc\hosts" on Windows): make the folders it runs through.
  const std::string suffix = shell_.HostsPathInSystemFolder();
  // Starts at 1 to skip the leading separator. For "\drivers\etc\hosts" it stops at 8 and 12 and
  // makes "\drivers", then "\drivers\etc"; no separator follows "hosts", so that stays free for
  // the file.
  for (std::size_t at = suffix.find(support::kPathSeparator, 1); at != std::string::npos;
       at = suffix.find(support::kPathSeparator, at + 1)) {
    support::MakeDirectory(system_folder_ + suffix.substr(0, at));
  }
  hosts_path_ = system_folder_ + suffix;
  hosts_folder_ = hosts_path_.substr(0, hosts_path_.rfind(support::kPathSeparator));
  InitApplication();
  Application().ClearRecordedBoxes();
}

FormTest::~FormTest() {
  // The form goes first, while the members it was given still exist; Form1 is then cleared so that
  // it does not point to a destroyed form.
  form_.reset();
  Form1 = nullptr;
  Application().ClearRecordedBoxes();
}

void FormTest::StartWithFile(std::string_view bytes) {
  support::WriteFileBytes(hosts_path_, bytes);
  Start();
}

void FormTest::StartWithoutFile() {
  ASSERT_FALSE(support::PathExists(hosts_path_));
  Start();
}

void FormTest::Start() {
  // Reads keep_file_line_end_ now, so a test must set it before starting. On a restart the old
  // form is destroyed only after the new one exists, and the check below proves that Form1 still
  // names the new one.
  form_ = CreateForm1(FormServices{files_, shell_, code_page_, keep_file_line_end_});
  ASSERT_EQ(Form1, form_.get());
}

void FormTest::Type(TEdit* edit, std::string_view text) { edit->SetTextFromUser(text); }

void FormTest::Press(TButton* button) {
  Application().Dispatch([button] { button->Click(); });
}

void FormTest::ClickRow(TListBox* list, std::size_t row, bool shift, bool ctrl) {
  Application().Dispatch([=] { ClickItem(*list, row, shift, ctrl); });
}

void FormTest::SelectRows(TListBox* list, const std::vector<std::size_t>& rows) {
  // The first click is plain and drops any earlier selection; an empty list of rows clicks nothing
  // and leaves the selection alone.
  for (std::size_t i = 0; i < rows.size(); ++i) ClickRow(list, rows[i], false, i > 0);
}

void FormTest::ClickLabel(TLabel* label) {
  Application().Dispatch([label] { label->Click(); });
}

std::vector<std::string> FormTest::Lines(const TListBox* list) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < list->Count(); ++i) lines.push_back(list->Row(i));
  return lines;
}

std::string FormTest::Panel() const { return form().StatusBar1->Panels().at(0).text; }

std::vector<std::string> FormTest::Boxes() const {
  std::vector<std::string> boxes;
  for (const ShownBox& box : Application().RecordedBoxes()) {
    boxes.push_back(box.kind == ShownBox::Kind::kMessage ? Message(box.text) : Error(box.text));
  }
  Application().ClearRecordedBoxes();
  return boxes;
}

std::optional<std::string> FormTest::FileBytes() const {
  return support::ReadFileBytes(hosts_path_);
}

std::vector<std::string> FormTest::HostsFolderNames() const {
  // The + 1 skips the separator after the system folder. If both folders are the same, it would
  // pass the end and substr would throw; the min gives an empty name instead.
  return tmp_.Names(
      hosts_folder_.substr(std::min(hosts_folder_.size(), system_folder_.size() + 1)));
}

int FormTest::Saves() const {
  const auto& calls = files_.calls();
  // Counts from the start of the test, across restarts of the form.
  return static_cast<int>(std::count_if(
      calls.begin(), calls.end(), [](const auto& call) { return call.name == "SaveReplacing"; }));
}

}  // namespace lindavar::apptest
