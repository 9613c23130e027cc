// TForm1: the form built from its layout, and the handlers behind its controls.
#include "app/Unit1.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "app/Layout.h"
#include "core/AnsiText.h"
#include "core/HostsText.h"
#include "core/LineSearch.h"
#include "vcl/Dialogs.h"
#include "vcl/FormLoader.h"
#include "vcl/SysUtils.h"

namespace lindavar {

TForm1* Form1 = nullptr;

namespace {

// The program's own messages (UTF-8).
constexpr const char* kAskForAddress = "请填写要屏蔽的网址.";
constexpr const char* kSampleIsExample = "这个是举例,你也屏蔽呀.";
constexpr const char* kAlreadyThere = "该词汇已经存在.";
constexpr const char* kNothingToDelete = "没有记录可以删除.";
constexpr const char* kEmptyKeyword = "搜索关键词不能为空";
constexpr const char* kPickIsStale = "记录已经变动, 请重新选择要删除的记录.";
constexpr const char* kChangedElsewhere = "Hosts文件已被其他程序修改, 已重新载入.";
constexpr const char* kChangedElsewhereChooseAgain =
    "Hosts文件已被其他程序修改, 已重新载入, 请重新选择要删除的记录.";
// Saves an Add tries while another program keeps changing the file, each after loading it again.
constexpr int kAddsOverChanges = 5;
constexpr const char* kNoHostsPath =
    "系统没有给出系统文件夹, 找不到Hosts文件, 程序不会写入任何文件.";

// What a start tells of a save cut short while it wrote the file in place; empty where there is
// nothing to tell. Paths are ANSI, the reason UTF-8.
std::string InterruptedSaveMessage(const platform::InterruptedSave& found) {
  using Outcome = platform::InterruptedSave::Outcome;
  switch (found.outcome) {
    case Outcome::kRecovered:
      return "Hosts文件上次保存时被中断, 已按当时要保存的内容恢复. 保存前的内容在: " +
             platform::AnsiToUtf8(found.backup);
    case Outcome::kNotRecovered: {
      // A replacement cut short before its new bytes were in place may leave the former alone.
      std::string copies = platform::AnsiToUtf8(found.old_copy);
      if (!found.new_copy.empty()) copies += " 和 " + platform::AnsiToUtf8(found.new_copy);
      return "Hosts文件上次保存时被中断, 未能恢复: " + found.reason + ". 完整的副本在: " + copies;
    }
    case Outcome::kNone:
    case Outcome::kTidied:
      break;
  }
  return "";
}

std::string NotReadWholeMessage(const std::string& ansi_path) {
  return "Hosts文件 \"" + platform::AnsiToUtf8(ansi_path) +
         "\" 没有被完整读取, 为了不丢失其中未读取的内容, 程序不会覆盖它.";
}

// Tells the list boxes that show a list of the form, however the scope is left, that its rows
// were replaced: one redraw for a whole file or result, also when an error ends the filling.
template <class Rows>
class RowsResetScope {
 public:
  RowsResetScope(std::initializer_list<TListBox*> lists, const Rows& rows)
      : lists_(lists), rows_(rows) {}
  ~RowsResetScope() {
    for (TListBox* list : lists_) list->RowsReset(rows_.size());
  }
  RowsResetScope(const RowsResetScope&) = delete;
  RowsResetScope& operator=(const RowsResetScope&) = delete;

 private:
  std::vector<TListBox*> lists_;
  const Rows& rows_;
};

// The entry list's text for a save, encoded piece by piece as the file system writes it: the
// list's bytes are not held a second time, whole, only to be written out.
class EntriesSource final : public platform::SaveSource {
 public:
  EntriesSource(const LineList& lines, LineEnd end) : text_(lines, end) {}
  std::size_t size() const override { return text_.size(); }
  std::string_view Piece(std::size_t offset, char* to, std::size_t room) override {
    if (offset == 0) text_.Rewind();
    return text_.NextInPlace(to, room);
  }

 private:
  HostsTextPieces<LineList> text_;
};

// Lines a slice of the idle build of the duplicate test's index takes in: some milliseconds.
constexpr std::size_t kIndexSliceLines = std::size_t{1} << 15;

using Handler = void (TForm1::*)(TObject*);

struct ClickBinding {
  const char* control;
  Handler handler;
};

constexpr ClickBinding kClickBindings[] = {
    {"ButtonSeQingWangZhiTianJia", &TForm1::ButtonSeQingWangZhiTianJiaClick},
    {"ButtonSeQingWangZhiShanChu", &TForm1::ButtonSeQingWangZhiShanChuClick},
    {"ButtonSeQingWangZhiBaoCun", &TForm1::ButtonSeQingWangZhiBaoCunClick},
    {"ButtonJiaZai", &TForm1::ButtonJiaZaiClick},
    {"ButtonSearch", &TForm1::ButtonSearchClick},
    {"ListBoxSearch", &TForm1::ListBoxSearchClick},
    {"Button1", &TForm1::Button1Click},
    {"Label2", &TForm1::Label2Click},
    {"Label6", &TForm1::Label6Click},
    {"Label7", &TForm1::Label7Click},
    {"Label8", &TForm1::Label8Click},
    {"Label9", &TForm1::Label9Click},
    {"Label10", &TForm1::Label10Click},
    {"Label11", &TForm1::Label11Click},
    {"Label12", &TForm1::Label12Click},
    {"Label13", &TForm1::Label13Click},
    {"Label14", &TForm1::Label14Click},
    {"Label15", &TForm1::Label15Click},
    {"Label16", &TForm1::Label16Click},
    {"Label18", &TForm1::Label18Click},
    {"Label19", &TForm1::Label19Click},
    {"Label20", &TForm1::Label20Click},
};

}  // namespace

TForm1::TForm1(FormServices services)
    : TForm(MainFormLayout().name), services_(services), entries_(services.code_page) {
  LoadForm(*this, MainFormLayout(), MainFormControls(),
           [](std::string_view utf8) { return platform::Utf8ToAnsi(utf8); });
  FindControls();
  BindEvents();
  ShowRows();
}

TForm1::~TForm1() { Idle().Remove(this); }

void TForm1::FindControls() {
  StatusBar1 = Member<TStatusBar>("StatusBar1");
  PageControl1 = Member<TPageControl>("PageControl1");
  TabSheet1 = Member<TTabSheet>("TabSheet1");
  TabSheet2 = Member<TTabSheet>("TabSheet2");
  GroupBox1 = Member<TGroupBox>("GroupBox1");
  GroupBox2 = Member<TGroupBox>("GroupBox2");
  TLabel** labels[] = {&Label1,  &Label2,  &Label3,  &Label4,  &Label5,  &Label6,  &Label7,
                       &Label8,  &Label9,  &Label10, &Label11, &Label12, &Label13, &Label14,
                       &Label15, &Label16, &Label17, &Label18, &Label19, &Label20};
  for (int i = 0; i < 20; ++i) *labels[i] = Member<TLabel>("Label" + IntToStr(i + 1));
  hostsData = Member<TEdit>("hostsData");
  ButtonSeQingWangZhiTianJia = Member<TButton>("ButtonSeQingWangZhiTianJia");
  ButtonSeQingWangZhiShanChu = Member<TButton>("ButtonSeQingWangZhiShanChu");
  ButtonSeQingWangZhiBaoCun = Member<TButton>("ButtonSeQingWangZhiBaoCun");
  ButtonJiaZai = Member<TButton>("ButtonJiaZai");
  EditSearch = Member<TEdit>("EditSearch");
  ButtonSearch = Member<TButton>("ButtonSearch");
  ListBoxSearch = Member<TListBox>("ListBoxSearch");
  Button1 = Member<TButton>("Button1");
  ListBoxSearchNum = Member<TListBox>("ListBoxSearchNum");
  EditNum = Member<TEdit>("EditNum");
  ListBoxhosts = Member<TListBox>("ListBoxhosts");
  Edit_Ver = Member<TEdit>("Edit_Ver");
  Bevel1 = Member<TBevel>("Bevel1");
  Bevel2 = Member<TBevel>("Bevel2");
  Memo_Updatelog = Member<TMemo>("Memo_Updatelog");
}

// The three lists show what the form holds, each row asked for as it is painted: the entries,
// the found entries' texts and their numbers (what IntToStr gives for each index), so that a
// search that finds every entry of a big file writes four bytes a row.
void TForm1::ShowRows() {
  for (TListBox* list : {ListBoxhosts, ListBoxSearch, ListBoxSearchNum}) {
    list->SetStyle(TListBoxStyle::lbVirtual);
  }
  ListBoxhosts->OnData = [this](std::size_t row) { return std::string(entries_[row]); };
  ListBoxSearch->OnData = [this](std::size_t row) { return FoundRow(row); };
  ListBoxSearchNum->OnData = [this](std::size_t row) {
    return IntToStr(static_cast<long long>(found_[row]));
  };
}

std::string TForm1::FoundRow(std::size_t row) const {
  if (found_text_) return std::string((*found_text_)[row]);
  return std::string(entries_[found_[row]]);
}

void TForm1::KeepFoundText() {
  if (found_text_ || found_.empty()) return;
  LineList text;
  std::size_t bytes = 0;
  for (const std::uint32_t entry : found_) bytes += entries_[entry].size();
  text.Reserve(found_.size(), bytes);
  for (const std::uint32_t entry : found_) text.Append(entries_[entry]);
  found_text_ = std::move(text);
}

bool TForm1::DoIdleSlice() { return entries_.IndexSlice(kIndexSliceLines); }

template <class T>
T* TForm1::Member(const std::string& name) const {
  T* control = dynamic_cast<T*>(FindControl(name));
  if (control == nullptr) throw std::logic_error("the layout lacks the control " + name);
  return control;
}

void TForm1::BindEvents() {
  OnCreate = [this](TObject* sender) { FormCreate(sender); };
  HostsWatch.OnChange = [this](TObject* sender) { HostsWatchChange(sender); };
  for (const ClickBinding& binding : kClickBindings) {
    TControl* control = FindControl(binding.control);
    if (control == nullptr) {
      throw std::logic_error(std::string("no control for the handler of ") + binding.control);
    }
    control->OnClick = [this, handler = binding.handler](TObject* sender) {
      (this->*handler)(sender);
    };
  }
}

// --- The count panel ---

void TForm1::ShowLoadText() {
  StatusBar1->SetPanelText(0, "Hosts文件大约有" +
                                  IntToStr(static_cast<long long>(ListBoxhosts->Count())) +
                                  "条数据 【WinVista/Win7 下用户请以管理员身份运行.】");
}

void TForm1::ShowCountText() {
  StatusBar1->SetPanelText(0, IntToStr(static_cast<long long>(ListBoxhosts->Count())) + "条数据");
}

// --- The hosts file ---

std::string TForm1::GetSpecialFolderPath(int csidl) {
  return services_.shell.SpecialFolderPath(csidl);
}

std::string HostsPathIn(const std::string& system_folder, platform::Shell& shell) {
  // Without the system folder the suffix alone would name a file at the root of a drive (or
  // of the file system): no path is better than a wrong one, and Save refuses to write.
  return system_folder.empty() ? std::string() : system_folder + shell.HostsPathInSystemFolder();
}

void TForm1::FormCreate(TObject* /*sender*/) {
  HostsPath = HostsPathIn(GetSpecialFolderPath(platform::kCsidlSystem), services_.shell);
  // A save cut short while it wrote the file in place is resolved before the file is loaded, so
  // that the list holds the file as it stands once made whole (or, where it could not be, as it
  // is: no save then writes over it before the record is resolved).
  platform::InterruptedSave interrupted;
  if (!HostsPath.empty()) interrupted = services_.files.ResolveInterruptedSave(HostsPath);
  record_unresolved_ = interrupted.outcome == platform::InterruptedSave::Outcome::kNotRecovered;
  // Watched before it is read, so that no change after the read goes unseen.
  HostsWatch.SetPath(HostsPath);
  ButtonJiaZai->Click();
  // Told after Load, so that the list and the count panel show the file the message speaks of.
  if (const std::string message = InterruptedSaveMessage(interrupted); !message.empty()) {
    ShowMessage(message);
  }
}

void TForm1::ButtonJiaZaiClick(TObject* /*sender*/) {
  try {
    // Emptied before the read, so that a big file is never held twice.
    TakeFile({platform::ReadStatus::kOpenFailed, {}});
    if (HostsPath.empty()) return;
    platform::ReadResult read = services_.files.ReadWhole(HostsPath);
    const bool read_ok = read.status == platform::ReadStatus::kOk;
    TakeFile(std::move(read));
    if (read_ok) ShowLoadText();
  } catch (...) {
    // Load shows nothing; file_read_whole_ stays false, so the part not loaded is kept safe.
  }
}

void TForm1::HostsWatchChange(TObject* /*sender*/) {
  try {
    if (HostsPath.empty()) return;
    platform::ReadResult read = services_.files.ReadWhole(HostsPath);
    switch (read.status) {
      case platform::ReadStatus::kOpenFailed:
      case platform::ReadStatus::kReadFailed:
        // Never taken: the list stays, and the next save's check finds the change.
        return;
      case platform::ReadStatus::kMissing:
        if (!file_state_.exists && file_read_whole_) return;  // missing before as well
        break;
      case platform::ReadStatus::kOk:
        // The bytes the program last read or wrote itself (its own save), or only touched.
        if (read.state.SameBytes(file_state_)) return;
        // A NUL would end the reading, and the list would not hold the whole file.
        if (read.bytes.view().find('\0') != std::string_view::npos) return;
        break;
    }
    const bool read_ok = read.status == platform::ReadStatus::kOk;
    // The rows found and the pick were of the list that goes; the keyword stays for a search.
    ClearFound();
    pick_held_ = false;
    EditNum->Clear();
    TakeFile(std::move(read));
    if (read_ok) ShowLoadText();
  } catch (...) {
    // As Load: nothing shown; a list not taken whole is never saved over the file.
  }
}

void TForm1::TakeFile(platform::ReadResult read) {
  // Until the file is known to be taken in whole, Save must not write over it.
  file_read_whole_ = false;
  line_end_ = services_.keep_file_line_end ? LineEnd::kLf : LineEnd::kCrLf;
  file_state_ = {};
  HostsDecodeResult decoded;
  {
    RowsResetScope reset({ListBoxhosts}, entries_);
    if (entries_.size() != 0) ++removals_;  // a held pick cannot name a reloaded entry
    KeepFoundText();
    entries_.Clear();
    switch (read.status) {
      case platform::ReadStatus::kMissing:
        file_read_whole_ = true;  // nothing to lose: a later Save creates the file
        return;
      case platform::ReadStatus::kOpenFailed:
      case platform::ReadStatus::kReadFailed:
        return;
      case platform::ReadStatus::kOk:
        break;
    }
    if (services_.keep_file_line_end) line_end_ = FirstLineEnd(read.bytes.view());
    // The bytes read become the entry list in place: no copy of a file of a million lines.
    file_state_ = read.state;
    decoded = entries_.TakeHostsText(std::move(read.bytes));
  }
  // A NUL byte (a UTF-16 file, say) ends the reading; what follows it was never loaded.
  file_read_whole_ = !decoded.stopped_at_nul;
  // The duplicate test's index of a big file is built while the user reads the load text,
  // not at the first Add.
  if (!entries_.Indexed()) Idle().Add(this);
}

void TForm1::ButtonSeQingWangZhiBaoCunClick(TObject* /*sender*/) {
  if (HostsPath.empty()) throw EIncompleteLoad(kNoHostsPath);
  // Before the check of a whole read: a torn file may hold what stops the reading.
  if (RecoveredBeforeSave()) {
    reloaded_ = true;
    return;
  }
  if (!file_read_whole_) throw EIncompleteLoad(NotReadWholeMessage(HostsPath));
  services_.files.SetArchiveAttribute(HostsPath);
  EntriesSource text(entries_.lines(), line_end_);
  const platform::SaveResult result =
      services_.files.SaveReplacingFrom(HostsPath, text, {&file_state_, !backup_made_});
  if (result.saved) {
    file_state_ = result.state;
    backup_made_ = true;
    return;
  }
  // Another program changed the file since it was read: writing the list would undo that.
  ButtonJiaZaiClick(this);
  reloaded_ = true;
}

bool TForm1::RecoveredBeforeSave() {
  if (!record_unresolved_) return false;
  using Outcome = platform::InterruptedSave::Outcome;
  const platform::InterruptedSave found = services_.files.ResolveInterruptedSave(HostsPath);
  // Still torn: as any save that cannot write, it fails, and the change stays in the list.
  if (found.outcome == Outcome::kNotRecovered) throw EFCreateError(HostsPath, found.reason);
  record_unresolved_ = false;
  if (found.outcome != Outcome::kRecovered) return false;
  ButtonJiaZaiClick(this);
  recovery_message_ = InterruptedSaveMessage(found);
  return true;
}

std::string TForm1::ReloadMessage(const char* changed_elsewhere) {
  if (recovery_message_.empty()) return changed_elsewhere;
  return std::exchange(recovery_message_, {});
}

bool TForm1::SavedOrReloaded() {
  reloaded_ = false;
  ButtonSeQingWangZhiBaoCun->Click();
  return !reloaded_;
}

void TForm1::ClearFound() {
  RowsResetScope reset({ListBoxSearch, ListBoxSearchNum}, found_);
  found_.clear();
  found_text_.reset();
}

// --- Adding and deleting entries ---

void TForm1::ButtonSeQingWangZhiTianJiaClick(TObject* /*sender*/) {
  const AnsiString typed = hostsData->Text();
  if (typed.empty()) {
    ShowMessage(kAskForAddress);
    return;
  }
  if (typed == kSampleEntry) {
    ShowMessage(kSampleIsExample);
    return;
  }
  hostsData->SetText(NormaliseEntry(typed, services_.code_page));
  const AnsiString entry = hostsData->Text();
  if (entries_.FindExact(entry) >= 0) {
    ShowMessage(kAlreadyThere);
    hostsData->Clear();
    return;
  }
  entries_.Add(entry);
  ListBoxhosts->RowsAppended(1);
  // Where another program changed the file meanwhile, the entry goes into what it holds now.
  bool reloaded = false;
  for (int tries = 1; !SavedOrReloaded(); ++tries) {
    reloaded = true;
    if (entries_.FindExact(entry) >= 0) {
      ShowMessage(kAlreadyThere);
      break;
    }
    if (tries == kAddsOverChanges) break;
    entries_.Add(entry);
    ListBoxhosts->RowsAppended(1);
  }
  ShowCountText();
  hostsData->Clear();
  if (reloaded) ShowMessage(ReloadMessage(kChangedElsewhere));
}

void TForm1::ButtonSeQingWangZhiShanChuClick(TObject* /*sender*/) {
  if (ListBoxhosts->Count() == 0) {
    ShowMessage(kNothingToDelete);
    return;
  }
  if (ListBoxhosts->SelCount() != 0) {
    const std::vector<std::uint8_t> flags = ListBoxhosts->SelectionFlags();
    KeepFoundText();
    entries_.DeleteFlagged(flags);
    ListBoxhosts->RowsDeleted(flags);
    ++removals_;
  }
  if (!SavedOrReloaded()) {
    ShowChangedElsewhereForDelete();
    return;
  }
  ShowCountText();
}

// --- Search and deleting a found entry ---

void TForm1::ButtonSearchClick(TObject* /*sender*/) {
  const AnsiString& keyword = EditSearch->Text();
  if (keyword.empty()) {
    ShowMessage(kEmptyKeyword);
    return;
  }
  RowsResetScope reset({ListBoxSearch, ListBoxSearchNum}, found_);
  removals_when_rows_built_ = removals_;
  found_.clear();  // its room stays, for the next result
  found_text_.reset();
  const std::string pattern = AnsiLowerCase("*" + keyword + "*", services_.code_page);
  // Each entry lower-cased and matched, in order; the entries are scanned in bulk.
  FindMatchingLines(entries_.lines(), pattern, services_.code_page,
                    [this](std::span<const std::size_t> matches) {
                      try {
                        found_.insert(found_.end(), matches.begin(), matches.end());
                      } catch (const std::bad_alloc&) {
                        throw EOutOfResources();
                      }
                    });
}

void TForm1::ListBoxSearchClick(TObject* /*sender*/) {
  const int index = ListBoxSearch->ItemIndex();
  if (index < 0 || static_cast<std::size_t>(index) >= ListBoxSearchNum->Count()) {
    throw EListError(index);
  }
  const auto row = static_cast<std::size_t>(index);
  EditNum->Clear();
  EditNum->SetText(ListBoxSearchNum->Row(row));
  pick_held_ = true;
  removals_when_pick_rows_built_ = removals_when_rows_built_;
  // The rows are added before their numbers, so a row stands wherever a number does.
  picked_entry_ = ListBoxSearch->Row(row);
}

void TForm1::Button1Click(TObject* /*sender*/) {
  if (ListBoxSearch->Count() == 0) {
    ShowMessage(kNothingToDelete);
    return;
  }
  const int number = StrToInt(EditNum->Text());
  // The number names the picked row's entry only while nothing has left the list since that
  // row was built; otherwise it may name a neighbour, which must never be deleted.
  const bool still_names_pick = pick_held_ && removals_when_pick_rows_built_ == removals_ &&
                                number >= 0 && static_cast<std::size_t>(number) < entries_.size() &&
                                entries_[static_cast<std::size_t>(number)] == picked_entry_;
  if (!still_names_pick) {
    ShowMessage(kPickIsStale);
    return;
  }
  KeepFoundText();
  entries_.Delete(static_cast<std::size_t>(number));
  ListBoxhosts->RowsDeleted(static_cast<std::size_t>(number), 1);
  ++removals_;
  if (!SavedOrReloaded()) {
    ShowChangedElsewhereForDelete();
    return;
  }
  ShowCountText();
  ButtonSearch->Click();
}

void TForm1::ShowChangedElsewhereForDelete() {
  // Nothing was deleted from the file: the list is what it holds now, and whatever was picked
  // from the list before is picked no longer.
  ++removals_;
  pick_held_ = false;
  ClearFound();
  ShowCountText();
  ShowMessage(ReloadMessage(kChangedElsewhereChooseAgain));
}

// --- The link labels ---

void TForm1::OpenLink(LinkLabel label) {
  services_.shell.OpenUrl(LinkAddress(label, Edit_Ver->Text()), Handle());
}

void TForm1::Label2Click(TObject* /*sender*/) { OpenLink(LinkLabel::kLabel2); }
void TForm1::Label6Click(TObject* /*sender*/) { OpenLink(LinkLabel::kLabel6); }
void TForm1::Label7Click(TObject* /*sender*/) { OpenLink(LinkLabel::kLabel7); }
void TForm1::Label8Click(TObject* /*sender*/) { OpenLink(LinkLabel::kLabel8); }
void TForm1::Label9Click(TObject* /*sender*/) { OpenLink(LinkLabel::kLabel9); }
void TForm1::Label10Click(TObject* /*sender*/) { OpenLink(LinkLabel::kLabel10); }
void TForm1::Label11Click(TObject* /*sender*/) { OpenLink(LinkLabel::kLabel11); }
void TForm1::Label12Click(TObject* /*sender*/) { OpenLink(LinkLabel::kLabel12); }
void TForm1::Label13Click(TObject* /*sender*/) { OpenLink(LinkLabel::kLabel13); }
void TForm1::Label14Click(TObject* /*sender*/) { OpenLink(LinkLabel::kLabel14); }
void TForm1::Label15Click(TObject* /*sender*/) { OpenLink(LinkLabel::kLabel15); }
void TForm1::Label16Click(TObject* /*sender*/) { OpenLink(LinkLabel::kLabel16); }
void TForm1::Label18Click(TObject* /*sender*/) { OpenLink(LinkLabel::kLabel18); }
void TForm1::Label19Click(TObject* /*sender*/) { OpenLink(LinkLabel::kLabel19); }
void TForm1::Label20Click(TObject* /*sender*/) { OpenLink(LinkLabel::kLabel20); }

// --- Start ---

void InitApplication() { Application().SetTitle("Lindavar"); }

std::unique_ptr<TForm1> CreateForm1(FormServices services) {
  auto form = std::make_unique<TForm1>(services);
  Form1 = form.get();
  if (WidgetSet* widget_set = Application().GetWidgetSet()) widget_set->AttachForm(*form);
  Application().Dispatch([&form] {
    if (form->OnCreate) form->OnCreate(form.get());
  });
  return form;
}

}  // namespace lindavar
