// The main window TForm1: every control of both pages under its own name, the hosts file's path,
// and every handler of the program (load, save, add, delete, search, deleting a found entry and
// the link labels).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/EntryList.h"
#include "core/Exceptions.h"
#include "core/LineList.h"
#include "core/Links.h"
#include "platform/Platform.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FileWatch.h"
#include "vcl/Forms.h"
#include "vcl/Idle.h"
#include "vcl/StdCtrls.h"

namespace lindavar {

// Raised by Save when the hosts file on disk was not read whole (or no path was found for it), so
// writing the list would lose the part that was not loaded.
class EIncompleteLoad : public Exception {
 public:
  using Exception::Exception;
};

// What the form needs of the machine; tests pass their own.
struct FormServices {
  platform::FileSystem& files;
  platform::Shell& shell;
  unsigned code_page;  // the ANSI code page that entries and keywords are folded in
  // Windows' hosts file takes CR LF after every entry whatever it held. Where this is set (the
  // Linux program), Save writes the line end that ended the file's first line when Load read it,
  // and LF for a file that was missing, empty or one line without an end.
  bool keep_file_line_end = false;
};

class TForm1 : public TForm, private IdleWork {
 public:
  // Builds every control from the layout and binds every event. FormCreate has not run yet.
  explicit TForm1(FormServices services);
  ~TForm1() override;

  // The controls, by the names the program has always used for them.
  TStatusBar* StatusBar1 = nullptr;
  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TGroupBox* GroupBox2 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TLabel* Label8 = nullptr;
  TLabel* Label9 = nullptr;
  TLabel* Label10 = nullptr;
  TLabel* Label11 = nullptr;
  TLabel* Label12 = nullptr;
  TLabel* Label13 = nullptr;
  TLabel* Label14 = nullptr;
  TLabel* Label15 = nullptr;
  TLabel* Label16 = nullptr;
  TLabel* Label17 = nullptr;
  TLabel* Label18 = nullptr;
  TLabel* Label19 = nullptr;
  TLabel* Label20 = nullptr;
  TEdit* hostsData = nullptr;
  TButton* ButtonSeQingWangZhiTianJia = nullptr;
  TButton* ButtonSeQingWangZhiShanChu = nullptr;
  TButton* ButtonSeQingWangZhiBaoCun = nullptr;
  TButton* ButtonJiaZai = nullptr;
  TEdit* EditSearch = nullptr;
  TButton* ButtonSearch = nullptr;
  TListBox* ListBoxSearch = nullptr;
  TButton* Button1 = nullptr;
  TListBox* ListBoxSearchNum = nullptr;
  TEdit* EditNum = nullptr;
  TListBox* ListBoxhosts = nullptr;
  TEdit* Edit_Ver = nullptr;
  TBevel* Bevel1 = nullptr;
  TBevel* Bevel2 = nullptr;
  TMemo* Memo_Updatelog = nullptr;
  // Tells of changes to the hosts file that other programs make while the window is open.
  TFileWatch HostsWatch;

  // The hosts file's full path (ANSI code page), set once by FormCreate.
  std::string HostsPath;

  // The entries ListBoxhosts shows: the hosts file's lines as loaded, and edited since.
  EntryList& Entries() { return entries_; }

  // A shell folder's path by CSIDL number; empty when the shell gives none.
  std::string GetSpecialFolderPath(int csidl);
  // The count panel: the load text after Load, the count text after each saved change.
  void ShowLoadText();
  void ShowCountText();

  void FormCreate(TObject* sender);
  void ButtonJiaZaiClick(TObject* sender);               // Load
  void ButtonSeQingWangZhiBaoCunClick(TObject* sender);  // Save
  // The hosts file may have changed while the window was idle: what another program wrote is
  // loaded as Load does, without a word; the program's own save and a file not read whole are
  // not taken.
  void HostsWatchChange(TObject* sender);
  void ButtonSeQingWangZhiTianJiaClick(TObject* sender);  // Add
  void ButtonSeQingWangZhiShanChuClick(TObject* sender);  // Delete the selected entries
  void ButtonSearchClick(TObject* sender);
  void ListBoxSearchClick(TObject* sender);  // the pick
  void Button1Click(TObject* sender);        // delete the picked entry
  void Label2Click(TObject* sender);
  void Label6Click(TObject* sender);
  void Label7Click(TObject* sender);
  void Label8Click(TObject* sender);
  void Label9Click(TObject* sender);
  void Label10Click(TObject* sender);
  void Label11Click(TObject* sender);
  void Label12Click(TObject* sender);
  void Label13Click(TObject* sender);
  void Label14Click(TObject* sender);
  void Label15Click(TObject* sender);
  void Label16Click(TObject* sender);
  void Label18Click(TObject* sender);
  void Label19Click(TObject* sender);
  void Label20Click(TObject* sender);

 private:
  void FindControls();
  void BindEvents();
  void ShowRows();
  template <class T>
  T* Member(const std::string& name) const;
  void OpenLink(LinkLabel label);
  // Builds a slice of the duplicate test's index while the user is idle.
  bool DoIdleSlice() override;
  // Before the entries change otherwise than by an Add: the found rows keep the texts they show.
  void KeepFoundText();
  std::string FoundRow(std::size_t row) const;
  // Fires Save; false when another program had changed the file, which Save then loaded in the
  // list's place (whatever the handler had changed in the list is gone with it).
  bool SavedOrReloaded();
  // Where the start could not resolve a save cut short, a save tries again first, so that it
  // never writes over the torn file: true when the file was made whole and loaded in the list's
  // place. Raises EFCreateError, nothing written, when it still cannot be.
  bool RecoveredBeforeSave();
  // The box after a save that loaded the file instead: the recovery's, where that was why (once),
  // or `changed_elsewhere`.
  std::string ReloadMessage(const char* changed_elsewhere);
  // Empties the search's result (its rows and numbers).
  void ClearFound();
  // Load's steps once the file is read: the entry list emptied, then made of `read`'s bytes
  // where it holds some, with the state, the line end and whether it was taken whole.
  void TakeFile(platform::ReadResult read);
  // After a Delete whose save found another program's change: the file loaded instead, nothing
  // deleted; the pick is gone, the result emptied, the count and the message shown.
  void ShowChangedElsewhereForDelete();

  FormServices services_;
  EntryList entries_;
  // The search's result: the index of each found entry, in order (ListBoxSearch shows their
  // texts, ListBoxSearchNum the indices themselves), and those texts as they were found once the
  // entries changed since.
  std::vector<std::uint32_t> found_;
  std::optional<LineList> found_text_;

  // False unless the last Load took in the whole file (or found none): Save must not write the
  // entry list over a file of which part was never read.
  bool file_read_whole_ = false;
  // What Save writes after every entry.
  LineEnd line_end_ = LineEnd::kCrLf;
  // The file as the last Load read it or the last Save wrote it: a save writes nothing over a
  // change another program made since.
  platform::FileState file_state_;
  // The first save of a run keeps the file's bytes as they were as a backup; later ones do not.
  bool backup_made_ = false;
  // Set by a Save that found another program's change and loaded the file instead.
  bool reloaded_ = false;
  // The start found a save cut short and could not make the file whole (consent refused).
  bool record_unresolved_ = false;
  // Set by a Save that made such a file whole and loaded it: what the handler tells instead of
  // another program's change.
  std::string recovery_message_;

  // Every removal from the entry list moves the numbers behind it. The counter tells a held
  // pick whose number may no longer name the entry its row showed.
  std::uint64_t removals_ = 0;
  std::uint64_t removals_when_rows_built_ = 0;
  // The pick held beside EditNum: the removals counted when its rows were built, and the text
  // its row showed.
  bool pick_held_ = false;
  std::uint64_t removals_when_pick_rows_built_ = 0;
  std::string picked_entry_;
};

// The main form, once CreateForm1 has made it.
extern TForm1* Form1;

// Sets up the application object (its title) before the form is created.
void InitApplication();

// Creates the main form, makes it Form1, attaches it to the application's front end if one is
// set, and runs its create event (FormCreate) inside the application's guard: an error that
// leaves FormCreate is shown in the default error box and the form is still returned.
std::unique_ptr<TForm1> CreateForm1(FormServices services);

// The hosts file's path in the system folder the shell gave (HostsPath as FormCreate sets it),
// or empty when it gave none.
std::string HostsPathIn(const std::string& system_folder, platform::Shell& shell);

}  // namespace lindavar
