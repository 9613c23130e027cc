// What a reader of a file tells of its bytes while it reads, so that work on them can start
// before the last byte has come.
#pragma once

#include <cstddef>
#include <string_view>

namespace lindavar {

class ReadProgress {
 public:
  virtual ~ReadProgress() = default;
  // A reading (again) from the file's start: whatever came before no longer counts. `expected`
  // is the size the file had as it was opened (0 when unknown).
  virtual void Began(std::size_t expected) = 0;
  // The file's first bytes so far: the same bytes as at the last call and more of them. Their
  // place may differ from call to call.
  virtual void Arrived(std::string_view first_bytes) = 0;
  // Takes over what `other` did while it was told of the same bytes by another reading (one read
  // ahead, say), instead of being told them again; false when it cannot, and it is then told
  // nothing of them.
  virtual bool TakeWorkOf(ReadProgress& other) {
    (void)other;
    return false;
  }
};

}  // namespace lindavar
