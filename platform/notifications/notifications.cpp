/*
 * Keeps reminders by id, in memory with a call record for tests, or in a JSON file for the
 * desktop. The desktop class reads the file once, when constructed, and rewrites it whole after
 * each schedule and after each cancel that removed something. Firing times are not stored: List()
 * works them out from the schedule moment, delay and interval against the clock. Seconds are
 * clamped or range-checked on the way in, so that turning them into ticks cannot overflow.
 */
#include "platform/notifications/notifications.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/engine/corrupt_file.hpp"

namespace eng {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Rounded down to whole seconds, so multiplying back by kTicksPerSecond stays within kMaxTicks.
constexpr std::int64_t kMaxSeconds = kMaxTicks / kTicksPerSecond;

std::int64_t ClampSeconds(std::int64_t s) { return std::clamp<std::int64_t>(s, 0, kMaxSeconds); }

// Reads one field of an entry, insisting on its JSON type.
template <typename T>
T Field(const json& obj, const char* name) {
  auto it = obj.find(name);
  if (it == obj.end()) throw std::runtime_error(std::string("missing \"") + name + "\"");
  // The type is tested by hand because the library's get() converts between number types: a 1.5
  // read as int would quietly become 1.
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) throw std::runtime_error(std::string("\"") + name + "\" is not true/false");
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) throw std::runtime_error(std::string("\"") + name + "\" is not a text");
  } else {
    if (!it->is_number_integer()) {
      throw std::runtime_error(std::string("\"") + name + "\" is not a whole number");
    }
    // Range-check before narrowing; unsigned JSON values above int64 fail too.
    if (it->is_number_unsigned() &&
        it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      throw std::runtime_error(std::string("\"") + name + "\" is out of range");
    }
    // Large unsigned values are already refused, so this read cannot wrap. For an int field
    // 3000000000 fails the test above and -3000000000 the one below.
    const auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) {
      throw std::runtime_error(std::string("\"") + name + "\" is out of range");
    }
    return static_cast<T>(v);
  }
  return it->get<T>();
}

// Both limits are allowed values.
std::int64_t FieldInRange(const json& obj, const char* name, std::int64_t lo, std::int64_t hi) {
  const auto v = Field<std::int64_t>(obj, name);
  if (v < lo || v > hi) throw std::runtime_error(std::string("\"") + name + "\" is out of range");
  return v;
}

// Control characters from the file must not reach the terminal as such.
std::string Printable(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // Where char is signed, the bytes of UTF-8 letters are negative and would pass as below 0x20;
    // the cast keeps them intact.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = ' ';
  }
  return out;
}

std::string FormatInterval(std::int64_t seconds) {
  if (seconds <= 0) return "once";
  char buf[48];
  // Hours are not folded into days: 93784 seconds gives "every 26:03:04".
  std::snprintf(buf, sizeof buf, "every %lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return buf;
}

// Writes a sibling file and renames it over the target, so a reader finds the old content or the
// new, not a half-written mix. On failure the old file is untouched, *error holds the reason and
// the result is false; error must not be null.
bool WriteFileAtomically(const fs::path& path, const std::string& data, std::string* error) {
  const fs::path tmp = path.string() + ".tmp";
  // Truncating clears what an interrupted earlier run may have left under this name.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < data.size()) {
    // write() may take fewer bytes than offered, so the loop goes on from done. A signal only
    // means trying again, while a result of 0 counts as failure and cannot spin the loop.
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // The data must be on disk before the rename makes it the file.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    *error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    *error = "cannot replace " + path.string() + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

void MemoryNotifications::CancelNotification(int id) {
  // Recorded even when no such id is scheduled.
  calls_.push_back("cancel " + std::to_string(id));
  std::erase_if(scheduled_, [id](const NotificationRequest& r) { return r.id == id; });
}

void MemoryNotifications::ScheduleRepeating(const NotificationRequest& request) {
  calls_.push_back("schedule " + std::to_string(request.id));
  // Replacing moves the request to the end, so scheduled() follows the latest schedule call for
  // each id.
  std::erase_if(scheduled_, [&](const NotificationRequest& r) { return r.id == request.id; });
  scheduled_.push_back(request);
}

DateTime NextFiring(const DateTime& scheduledAtUtc, std::int64_t delaySeconds,
                    std::int64_t repeatSeconds, const DateTime& nowUtc) {
  // All terms are bounded by kMaxTicks, so no sum below can overflow.
  const std::int64_t first = std::min(
      scheduledAtUtc.Ticks() + ClampSeconds(delaySeconds) * kTicksPerSecond, kMaxTicks);
  const std::int64_t now = nowUtc.Ticks();
  const std::int64_t repeat = ClampSeconds(repeatSeconds) * kTicksPerSecond;
  std::int64_t next = first;
  // The test on repeat also keeps the division below from dividing by zero.
  if (now >= first && repeat > 0) {
    // Counts the whole intervals gone by, plus one, which lands strictly after now. In seconds,
    // with first 100 and repeat 60: now 230 gives k = 3 and 280; now 220, itself a firing, also
    // gives 280.
    const std::int64_t k = (now - first) / repeat + 1;
    next = std::min(first + k * repeat, kMaxTicks);
  }
  return *DateTime::FromTicks(next, DateTimeKind::Utc);
}

DesktopNotifications::DesktopNotifications(fs::path dataDir, LocalClock& clock, Log* log)
    : path_(std::move(dataDir) / "notifications.json"), clock_(clock), log_(log) {
  // Load() uses path_ and log_, both set by now.
  Load();
}

void DesktopNotifications::Report(const std::string& line) {
  if (log_) {
    log_->Warning(line);
  } else {
    std::fprintf(stderr, "warning: %s\n", line.c_str());
  }
}

void DesktopNotifications::Load() {
  std::error_code ec;
  // No file is the normal first run and is not reported.
  if (!fs::exists(path_, ec)) return;
  std::ifstream in(path_, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  if (!in) {
    Report("notifications: cannot read " + path_.string());
    return;
  }
  // Filled apart from entries_, so an error halfway through leaves no partial list behind.
  std::vector<Entry> loaded;
  try {
    const json doc = json::parse(buf.str());
    if (!doc.is_object()) throw std::runtime_error("the file is not a JSON object");
    if (Field<int>(doc, "version") != 1) throw std::runtime_error("unknown \"version\"");
    auto list = doc.find("notifications");
    if (list == doc.end() || !list->is_array()) throw std::runtime_error("no \"notifications\" list");
    for (const json& e : *list) {
      if (!e.is_object()) throw std::runtime_error("an entry is not a JSON object");
      Entry entry;
      NotificationRequest& r = entry.request;
      r.id = Field<int>(e, "id");
      // The range matters later: List() dereferences the DateTime made from these ticks without a
      // test.
      entry.scheduledAtTicks = FieldInRange(e, "scheduledAtUtcTicks", 0, kMaxTicks);
      r.delaySeconds = FieldInRange(e, "delaySeconds", 0, kMaxSeconds);
      r.repeatSeconds = FieldInRange(e, "repeatSeconds", 0, kMaxSeconds);
      r.title = Field<std::string>(e, "title");
      r.text = Field<std::string>(e, "text");
      // Checked to 0..255 first, so the narrowing loses nothing.
      r.colour.r = static_cast<std::uint8_t>(FieldInRange(e, "colourR", 0, 255));
      r.colour.g = static_cast<std::uint8_t>(FieldInRange(e, "colourG", 0, 255));
      r.colour.b = static_cast<std::uint8_t>(FieldInRange(e, "colourB", 0, 255));
      r.colour.a = static_cast<std::uint8_t>(FieldInRange(e, "colourA", 0, 255));
      r.sound = Field<bool>(e, "sound");
      r.vibration = Field<bool>(e, "vibration");
      r.lights = Field<bool>(e, "lights");
      r.smallIcon = Field<std::string>(e, "smallIcon");
      r.largeIcon = Field<std::string>(e, "largeIcon");
      // For an id that appears twice the later entry wins.
      std::erase_if(loaded, [&](const Entry& x) { return x.request.id == r.id; });
      loaded.push_back(std::move(entry));
    }
  } catch (const std::exception& ex) {
    std::string moveError;
    // Moving the file keeps its content for inspection; left in place, it would be overwritten by
    // the next Store().
    auto moved = MoveAsideCorrupt(path_, {}, &moveError);
    if (moved) {
      Report("notifications: " + path_.string() + " is not a valid notifications file (" +
             ex.what() + "); moved it to " + moved->string() + " and started with none");
    } else {
      Report("notifications: " + path_.string() + " is not a valid notifications file (" +
             ex.what() + ") and " + moveError);
    }
    return;
  }
  entries_ = std::move(loaded);
}

void DesktopNotifications::Store() {
  json list = json::array();
  for (const Entry& e : entries_) {
    const NotificationRequest& r = e.request;
    // The keys and types must match what Load() insists on: one missing field there rejects the
    // whole file.
    list.push_back({{"id", r.id},
                    {"scheduledAtUtcTicks", e.scheduledAtTicks},
                    {"delaySeconds", r.delaySeconds},
                    {"repeatSeconds", r.repeatSeconds},
                    {"title", r.title},
                    {"text", r.text},
                    {"colourR", r.colour.r},
                    {"colourG", r.colour.g},
                    {"colourB", r.colour.b},
                    {"colourA", r.colour.a},
                    {"sound", r.sound},
                    {"vibration", r.vibration},
                    {"lights", r.lights},
                    {"smallIcon", r.smallIcon},
                    {"largeIcon", r.largeIcon}});
  }
  const json doc = {{"version", 1}, {"notifications", std::move(list)}};
  std::string error;
  std::error_code ec;
  // The error code is not looked at; a directory that could not be made shows up as a write
  // failure below.
  fs::create_directories(path_.parent_path(), ec);
  // Texts come from the game, but a broken UTF-8 byte must not throw here.
  const std::string text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  // A failed write is only reported. The change stays in memory, and the next Store() tries the
  // full list again.
  if (!WriteFileAtomically(path_, text, &error)) Report("notifications: " + error);
}

void DesktopNotifications::CancelNotification(int id) {
  const auto before = entries_.size();
  std::erase_if(entries_, [id](const Entry& e) { return e.request.id == id; });
  // An unknown id costs no disk write.
  if (entries_.size() != before) Store();
}

void DesktopNotifications::ScheduleRepeating(const NotificationRequest& request) {
  // The delay counts from this moment, so scheduling an id again restarts its timing.
  Entry entry{request, clock_.UtcNow().Ticks()};
  entry.request.delaySeconds = ClampSeconds(request.delaySeconds);
  entry.request.repeatSeconds = ClampSeconds(request.repeatSeconds);
  std::erase_if(entries_, [&](const Entry& e) { return e.request.id == request.id; });
  entries_.push_back(std::move(entry));
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.request.id < b.request.id; });
  Store();
}

std::vector<ScheduledNotification> DesktopNotifications::List() const {
  // Read once, so the whole list is judged against the same moment.
  const DateTime now = clock_.UtcNow();
  std::vector<ScheduledNotification> out;
  for (const Entry& e : entries_) {
    const DateTime at = *DateTime::FromTicks(e.scheduledAtTicks, DateTimeKind::Utc);
    out.push_back({e.request, at,
                   NextFiring(at, e.request.delaySeconds, e.request.repeatSeconds, now)});
  }
  // Entries loaded from disk keep the file's order, so sorting in ScheduleRepeating() alone would
  // not be enough.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return a.request.id < b.request.id;
  });
  return out;
}

std::string FormatNotificationList(const std::vector<ScheduledNotification>& list,
                                   const LocalClock& clock) {
  if (list.empty()) return "no notifications scheduled\n";
  std::string out;
  for (const ScheduledNotification& n : list) {
    // Title and text lose their line breaks in Printable(), which keeps each reminder on one line.
    out += std::to_string(n.request.id) + "  " + clock.ToLocal(n.nextFiring).ToString() + "  " +
           FormatInterval(n.request.repeatSeconds) + "  " + Printable(n.request.title) + "  " +
           Printable(n.request.text) + "\n";
  }
  return out;
}

}  // namespace eng
