// The entry list: every change reaches the line store and the index together.
#include "core/EntryList.h"

#include <exception>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/Exceptions.h"

namespace lindavar {

HostsDecodeResult EntryList::TakeHostsText(ByteBlock bytes) {
  index_.Reset();
  bool all_taken = false;
  HostsDecodeResult result;
  try {
    result = lines_.AdoptHostsText(std::move(bytes), capacity_limit_, &all_taken);
  } catch (const std::exception&) {
    all_taken = false;  // no memory for the spans
  }
  if (!all_taken) throw EOutOfResources();
  return result;
}

void EntryList::Add(std::string_view entry) {
  // A line's length is kept in 32 bits; a longer one is refused like a list without room.
  if (size() >= capacity_limit_ || entry.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw EOutOfResources();
  }
  try {
    lines_.Append(entry);
  } catch (const std::bad_alloc&) {
    throw EOutOfResources();
  } catch (const std::length_error&) {
    throw EOutOfResources();
  }
}

void EntryList::Delete(std::size_t index) {
  if (index >= size()) throw EListError(static_cast<long long>(index));
  index_.Removing(lines_, index, 1);
  lines_.Erase(index);
}

void EntryList::DeleteFlagged(const std::vector<std::uint8_t>& flags) {
  if (flags.size() != size()) {
    throw std::invalid_argument("DeleteFlagged: one flag per entry expected");
  }
  index_.RemovingFlagged(lines_, flags);
  lines_.EraseFlagged(flags);
}

void EntryList::Clear() {
  index_.Reset();
  lines_.Clear();
}

}  // namespace lindavar
