// Saving /etc/hosts from a program that runs as the user: directly when the user may write it,
// otherwise through lindavar-hosts-writer started by pkexec, which asks the user for the
// administrator's password (polkit keeps the consent for a few minutes).
#pragma once

#include <functional>
#include <string>

#include "platform/DesktopHosts.h"
#include "platform/Platform.h"
#include "platform/posix/ProgramRunner.h"

namespace lindavar::platform {

// True when this process can save `path` itself: it runs as root, or it may write the file
// (or create it, when missing) and the folder the temporary file is made in.
bool CanWriteDirectly(const std::string& path);

// pkexec's exit codes: the user dismissed the authentication dialog; anything else kept it from
// running the writer (not authorised, no authentication agent, the writer missing).
inline constexpr int kPkexecDismissed = 126;
inline constexpr int kPkexecFailed = 127;

// The reasons an error box gives for pkexec's failures, in its own words.
inline constexpr const char* kDismissedText = "Request dismissed";
inline constexpr const char* kNotAuthorizedText = "Not authorized";
inline constexpr const char* kNoAgentText = "No authentication agent found";

// The writer's way, for the hosts file when this process may not write it.
class WriterRoute final : public SaveRoute {
 public:
  using DirectTest = std::function<bool(const std::string& path)>;

  struct Writer {
    std::string launcher;  // pkexec, by its absolute path
    std::string program;   // the writer, by the absolute path its polkit action names
    std::string target;    // the one file the writer saves
  };

  // `disk` (which reads the file) and `runner` are not owned and outlive this object.
  WriterRoute(FileSystem& disk, ProgramRunner& runner, Writer writer,
              DirectTest can_write_directly = CanWriteDirectly);

  // The writer's file, when this process cannot save it directly (the writer cannot save any
  // other).
  bool Takes(const std::string& path) override;
  // Through the writer, which takes the bytes whole. Every failure of this way is the save's
  // failure as the direct way reports it: EWriteError when the writer could not write, replace or
  // flush the file, EFCreateError for the rest, with the reason: the dialog dismissed, not
  // authorised, no authentication agent, pkexec or the writer missing ("PATH: No such file or
  // directory"), pkexec's or the writer's own first line, or "Permission denied" where nothing
  // said why. That first line also goes to standard error as it was said. The writer makes the
  // backup and checks the file's state itself, as late as the direct way does; a backup it could
  // not make is named in the EFCreateError. With `request.expected` the file is read first, and a
  // change found there is the result {saved = false} without running anything.
  SaveResult Save(const std::string& path, SaveSource& source, const SaveRequest& request) override;
  // A torn file that this process may not mend asks for the password, to have the writer resolve
  // it; pkexec or the writer failing leaves it not recovered, with the reason a save would give
  // and the copies the direct look found.
  InterruptedSave Resolve(const std::string& path, InterruptedSave found) override;

 private:
  // Why the writer's way cannot run (pkexec or the writer is not there, in the system's words),
  // or empty: asking for the password is pointless when nothing could run afterwards.
  std::string MissingProgram();
  SaveResult SaveThroughWriter(const std::string& path, std::string_view bytes,
                               const SaveRequest& request);

  FileSystem& disk_;
  ProgramRunner& runner_;
  Writer writer_;
  DirectTest can_write_directly_;
};

}  // namespace lindavar::platform
