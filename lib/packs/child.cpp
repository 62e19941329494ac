// The child's frames sent, and the parent's verdict on what a child sent.
#include "lib/packs/child.h"

#include "lib/catalogue/finding.h"
#include "lib/packs/launch.h"
#include "lib/packs/protocol.h"
#include "lib/text/notation.h"

namespace packs {

using catalogue::BadInput;

namespace {

std::string seconds(std::chrono::seconds limit) { return std::to_string(limit.count()) + " s"; }

} // namespace

// launch::send ends the child process itself when the pipe can't be written, so none of these
// senders has a failure to report.
void send_loaded() { launch::send(loaded_frame()); }

void send_load_failed(const std::string& message) { launch::send(load_failed_frame(message)); }

void send_text(const std::string& key, const char16_t* units, std::uint32_t length) {
  launch::send(text_frame(key, units, length));
}

void send_broken(const std::string& key, Broken how) { launch::send(broken_frame(key, how)); }

void send_done() { launch::send(done_frame()); }

// Collects the child's whole output first, then judges it; the first check that matches throws, so
// their order decides which cause the user sees.
std::map<std::string, std::u16string> texts_from_child(const std::string& path,
                                                       const std::vector<std::string>& keys,
                                                       std::chrono::seconds time_limit) {
  std::string bytes;
  // With a limit of 1000 bytes, run_child keeps at most 1001: the one byte over is what sets
  // `flooded`.
  const launch::Limits limits{time_limit, most_bytes(keys)};
  const launch::Ending ending = launch::run_child(path, keys, limits, bytes);
  const std::string& ended = ending.how;
  Answer answer(keys);
  // Parsed before any verdict, even if the bytes were cut short, because the messages below take
  // the key being read from `answer`.
  const bool sound = answer.parse(bytes);
  const std::string at = path + ": ";
  if (ending.flooded)
    throw BadInput(at + "the pack sent more than " + std::to_string(limits.bytes) +
                   " bytes, more than any pack holds, while " + answer.reading());
  if (!sound)
    throw BadInput(at + "the pack sent garbage (" + *answer.bad + ") while " + answer.reading());
  if (answer.broken)
    throw BadInput(at + "the pack breaks the contract of its entries: " + *answer.broken);
  // Must come before the test of `ended`: on Linux a child killed at the time limit also reads
  // there as crashed by SIGKILL.
  if (ending.timed_out)
    throw BadInput(at + "the pack hung (no answer within " + seconds(time_limit) + ") while " +
                   answer.reading() +
                   (ending.unended ? ", and its reader could not be ended" : ""));
  // A reported load failure counts only if the child then exited with status 0; otherwise how it
  // ended is reported instead.
  if (answer.failure && ended.empty())
    throw BadInput("cannot load " + path + ": " + text::outside(*answer.failure, 200));
  if (!ended.empty())
    throw BadInput(at + ended + " while " + answer.reading());
  // Reached with status 0 but no done frame, as when the pack's own code calls exit(0).
  if (!answer.done)
    throw BadInput(at + "the pack ended its reader early while " + answer.reading());
  // A member of a local is not moved implicitly; without std::move the map would be copied.
  return std::move(answer.texts);
}

} // namespace packs
