// Drives Form1 as a user would (types into edit boxes, presses buttons, clicks rows) against a
// real hosts file in a temporary system folder, and reads back what the user would see.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Unit1.h"
#include "support/RecordingShell.h"
#include "support/ScriptedFileSystem.h"
#include "support/TempDir.h"

namespace lindavar::apptest {

// A box as the tests compare it: "message: <text>" or "error: <text>", readable in a failure.
std::string Message(std::string_view text);
std::string Error(std::string_view text);

// The program's fixed texts, as the user reads them.
inline constexpr const char* kAskForAddress = "请填写要屏蔽的网址.";
inline constexpr const char* kSampleIsExample = "这个是举例,你也屏蔽呀.";
inline constexpr const char* kAlreadyThere = "该词汇已经存在.";
inline constexpr const char* kNothingToDelete = "没有记录可以删除.";
inline constexpr const char* kEmptyKeyword = "搜索关键词不能为空";
inline constexpr const char* kPickIsStale = "记录已经变动, 请重新选择要删除的记录.";
inline constexpr const char* kChangedElsewhere = "Hosts文件已被其他程序修改, 已重新载入.";
inline constexpr const char* kChangedElsewhereChooseAgain =
    "Hosts文件已被其他程序修改, 已重新载入, 请重新选择要删除的记录.";
std::string LoadText(int entries);   // "Hosts文件大约有N条数据 【...】"
std::string CountText(int entries);  // "N条数据"

class FormTest : public ::testing::Test {
 protected:
  FormTest();
  ~FormTest() override;

  // Writes the hosts file with exactly these bytes, then starts the program.
  void StartWithFile(std::string_view bytes);
  // Starts the program with no hosts file in the system folder.
  void StartWithoutFile();
  // Starts the program with the system folder as it is.
  void Start();

  // The user's input.
  void Type(TEdit* edit, std::string_view text);
  void Press(TButton* button);
  void ClickRow(TListBox* list, std::size_t row, bool shift = false, bool ctrl = false);
  // Clicks every listed row of a multi-select list with Ctrl held, after a plain click on the
  // first: the rows selected, the caret on the last.
  void SelectRows(TListBox* list, const std::vector<std::size_t>& rows);
  void ClickLabel(TLabel* label);

  // What the user sees.
  static std::vector<std::string> Lines(const TListBox* list);
  std::vector<std::string> Entries() const { return Lines(form().ListBoxhosts); }
  std::vector<std::string> Rows() const { return Lines(form().ListBoxSearch); }
  std::vector<std::string> Numbers() const { return Lines(form().ListBoxSearchNum); }
  std::string Panel() const;
  std::vector<std::string> Boxes() const;  // every box shown, then forgotten
  std::optional<std::string> FileBytes() const;
  // The names in the hosts file's folder (no temporary left behind after a save).
  std::vector<std::string> HostsFolderNames() const;
  int Saves() const;  // how many times Save reached the file system

  TForm1& form() const { return *form_; }

  support::TempDir tmp_;
  std::string system_folder_;
  std::string hosts_folder_;
  std::string hosts_path_;
  support::RecordingShell shell_;
  support::ScriptedFileSystem files_;
  unsigned code_page_;
  // As the Linux program runs (the file's own line end) or the Windows one (CR LF), for Start.
  bool keep_file_line_end_ = false;
  std::unique_ptr<TForm1> form_;
};

}  // namespace lindavar::apptest
