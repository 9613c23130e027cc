// The Linux program saving a hosts file it may not write: through pkexec and the writer (both
// scripted here). A refusal or failure on that way ends Add as every failed save does: the
// error box, the entry in the list, the count panel and the file as they were.
#ifndef _WIN32

#include <errno.h>

#include "FormDriver.h"
#include "platform/Platform.h"
#include "platform/posix/ElevatedSave.h"
#include "platform/posix/HostsWriterProtocol.h"
#include "support/RoutedFiles.h"
#include "support/ScriptedRunner.h"
#include "vcl/SysUtils.h"

namespace lindavar::apptest {
namespace {

using support::ScriptedRunner;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Puts a RoutedFiles between the form and the disk, so that pressing the Add button leads to
// runner_ rather than to a write by files_. Each test sets up the runner before the press, with an
// act that does the write, an exit to report or a missing program, then checks the boxes and the
// file's bytes. runner_.calls shows whether anything was started.
const char* kPkexec = "/usr/bin/pkexec";
const char* kWriter = "/usr/libexec/lindavar/lindavar-hosts-writer";

class DesktopSaveTest : public FormTest {
 protected:
  DesktopSaveTest() { runner_.runnable = {kPkexec, kWriter}; }

  // Starts the program with the file it may not write itself.
  void StartElevated(std::string_view bytes) {
    // The bytes go down before the form is made, because its start loads them and sets the panel.
    support::WriteFileBytes(hosts_path_, bytes);
    // The predicate says no for every path, which sends the save to the runner and keeps files_
    // from writing.
    routed_ = std::make_unique<support::RoutedFiles>(
        files_, runner_, platform::WriterRoute::Writer{kPkexec, kWriter, hosts_path_},
        [](const std::string&) { return false; });
    form_ = CreateForm1(FormServices{routed_->files, shell_, code_page_,
                                     /*keep_file_line_end=*/true});
  }

  // The runner acts as pkexec and the writer would once the user has agreed.
  void WriterSavesForReal() {
    runner_.acts = [this](const ScriptedRunner::Call& call) {
      // The input is a header line and then the content, so the cut is at the first line end only.
      // Without one, npos + 1 wraps to 0 and the whole input would be written.
      const std::size_t header_end = call.input.find('\n');
      support::WriteFileBytes(hosts_path_, call.input.substr(header_end + 1));
    };
  }

  std::string CannotCreate(const std::string& reason) const {
    return ErrorBoxText("Cannot create file \"" + hosts_path_ + "\". " + reason);
  }

  ScriptedRunner runner_;
  std::unique_ptr<support::RoutedFiles> routed_;
};

TEST_F(DesktopSaveTest, AnAgreedSaveGoesThroughTheWriterAndShowsTheCount) {
  StartElevated("127.0.0.1 localhost\n");
  EXPECT_EQ(Panel(), LoadText(1));
  WriterSavesForReal();
  Type(form().hostsData, "127.0.0.1 a.com");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), "127.0.0.1 localhost\n127.0.0.1 a.com\n") << "the file's own line end";
  EXPECT_EQ(Panel(), CountText(2));
  ASSERT_EQ(runner_.calls.size(), 1u);
  EXPECT_EQ(runner_.calls[0].argv, (std::vector<std::string>{kPkexec, kWriter}));
  EXPECT_EQ(Saves(), 0) << "the program itself wrote nothing";
}

TEST_F(DesktopSaveTest, ARefusalOrAFailureEndsAddAsAFailedSave) {
  const std::string denied = platform::SystemErrorText(EACCES);
  struct Case {
    const char* what;
    platform::ProgramOutcome outcome;
    std::string box;
  };
  // For exits 126 and 127 the box keeps what follows "as another user: " without the line end, has
  // a fixed sentence for the missing agent, and falls back to the EACCES text when nothing was
  // said. A failed write shows neither path nor reason: "No space" is not in its box.
  const std::vector<Case> cases = {
      {"authorisation refused",
       ScriptedRunner::Exit(127, "Error executing command as another user: Not authorized\n"),
       CannotCreate("Not authorized")},
      {"dialog dismissed",
       ScriptedRunner::Exit(126, "Error executing command as another user: Request dismissed\n"),
       CannotCreate("Request dismissed")},
      {"no authentication agent",
       ScriptedRunner::Exit(127, "Error creating textual authentication agent: no tty\n"),
       CannotCreate("No authentication agent found")},
      {"writer not run, nothing said", ScriptedRunner::Exit(127), CannotCreate(denied)},
      {"cannot create",
       ScriptedRunner::Exit(platform::kWriterCannotCreate, "Read-only file system\n"),
       CannotCreate("Read-only file system")},
      {"write failed", ScriptedRunner::Exit(platform::kWriterWriteFailed, "No space\n"),
       "Stream write error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new form for each case: the b.com left in the last one's list would otherwise count as a
    // duplicate.
    StartElevated("# hosts\n127.0.0.1 a.com\n");
    runner_.outcomes = {c.outcome};
    Type(form().hostsData, "http://b.com/");
    Press(form().ButtonSeQingWangZhiTianJia);
    EXPECT_THAT(Boxes(), ElementsAre(Error(c.box)));
    // The entry stays in the list though the file lacks it, so list and panel differ: three rows,
    // while the load text still says two.
    EXPECT_THAT(Entries(), ElementsAre("# hosts", "127.0.0.1 a.com", "b.com"));
    EXPECT_EQ(Panel(), LoadText(2));
    EXPECT_EQ(form().hostsData->Text(), "b.com");
    EXPECT_EQ(FileBytes(), "# hosts\n127.0.0.1 a.com\n");
    EXPECT_THAT(HostsFolderNames(), ElementsAre("hosts"));
  }
}

TEST_F(DesktopSaveTest, WithoutPkexecAddEndsInAnErrorNamingIt) {
  runner_.runnable = {kWriter};
  StartElevated("a\n");
  Type(form().hostsData, "127.0.0.1 b.com");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), ElementsAre(Error(CannotCreate(std::string(kPkexec) + ": " +
                                                      platform::SystemErrorText(ENOENT)))));
  EXPECT_THAT(Entries(), ElementsAre("a", "127.0.0.1 b.com"));
  EXPECT_EQ(Panel(), LoadText(1));
  EXPECT_EQ(FileBytes(), "a\n");
  EXPECT_TRUE(runner_.calls.empty());
}

TEST_F(DesktopSaveTest, AFileNotReadWholeIsNeverHandedToTheWriter) {
  // The length is given because a literal alone would end at the NUL: a, CR, LF, b, NUL, c, CR, LF
  // make 8.
  StartElevated(std::string("a\r\nb\0c\r\n", 8));
  // The act is armed so that a save wrongly sent to the writer would overwrite the file and show
  // in the last check.
  WriterSavesForReal();
  Type(form().hostsData, "127.0.0.1 b.com");
  Press(form().ButtonSeQingWangZhiTianJia);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("没有被完整读取"), std::string::npos) << boxes[0];
  EXPECT_TRUE(runner_.calls.empty());
  EXPECT_EQ(FileBytes(), std::string("a\r\nb\0c\r\n", 8));
}

}  // namespace
}  // namespace lindavar::apptest

#endif  // _WIN32
