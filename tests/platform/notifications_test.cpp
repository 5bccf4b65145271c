/*
 * Checks how reminders are timed, stored and listed. NextFiring is tested by itself first, as
 * plain arithmetic on ticks. The desktop tests then put a temporary folder, a settable clock and a
 * captured log around DesktopNotifications, and open a second object on the same folder to show
 * that the schedule lives in notifications.json and not in memory. Damaged files must be reported
 * once, kept under another name and replaced by the next schedule. The in-memory variant is
 * checked for its record of calls and for replacing by id.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

#include "platform/engine/clock.hpp"
#include "platform/engine/log.hpp"
#include "platform/notifications/notifications.hpp"

namespace fs = std::filesystem;

namespace {

using eng::DateTime;
using eng::DateTimeKind;

class NotifyDir : public testing_support::TempDir {
 public:
  NotifyDir() : testing_support::TempDir("dravolk-notify") {}
};
using testing_support::ReadAll;

// The result of Make is dereferenced unchecked, so pass only dates and times that exist.
DateTime UtcAt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *DateTime::Make(y, mo, d, h, mi, s, 0, DateTimeKind::Utc);
}

// Both delays are 172800 seconds, two days, which the listing prints as 48:00:00. The fields are
// filled in so that comparing a reloaded request with this one also covers the icons, colour and
// flags.
eng::NotificationRequest Reminder() {
  eng::NotificationRequest r;
  r.id = 1;
  r.delaySeconds = 172800;
  r.repeatSeconds = 172800;
  r.title = "Dravolk Slots";
  r.text = "Your bonus is ready, click here to collect";
  r.colour = {255, 68, 68, 255};
  r.sound = r.vibration = r.lights = true;
  r.smallIcon = "notify_icon_small";
  r.largeIcon = "app_icon";
  return r;
}

// Before the first firing the answer is the delay; from that moment on it is the first repeat
// strictly after now. At 30 days and 5 seconds with a two-day repeat, day 30 has fired, so day 32
// is next. Without a repeat the first time stands, even when past.
TEST(NextFiring, FirstAfterTheDelayThenEachIntervalOncePassed) {
  const DateTime at = UtcAt(2026, 1, 1);
  constexpr std::int64_t day = 86400;
  struct Case {
    std::int64_t nowSeconds, delay, repeat, expectSeconds;
  };
  const Case cases[] = {
      {0, 2 * day, 2 * day, 2 * day},               // just scheduled
      {2 * day - 1, 2 * day, 2 * day, 2 * day},     // a second before
      {2 * day, 2 * day, 2 * day, 4 * day},         // fired this very moment
      {2 * day + 1, 2 * day, 2 * day, 4 * day},
      {30 * day + 5, 2 * day, 2 * day, 32 * day},   // long away: the next repeat
      {5 * day, 2 * day, 0, 2 * day},               // a one-shot keeps its past time
      {10, -50, -3, 0},                             // negatives count as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nowSeconds);
    const DateTime now = *DateTime::FromTicks(at.Ticks() + c.nowSeconds * eng::kTicksPerSecond,
                                              DateTimeKind::Utc);
    EXPECT_EQ(eng::NextFiring(at, c.delay, c.repeat, now).Ticks(),
              at.Ticks() + c.expectSeconds * eng::kTicksPerSecond);
  }
  // Huge values stay within the calendar.
  EXPECT_EQ(eng::NextFiring(at, INT64_MAX, INT64_MAX, at).Ticks(), eng::kMaxTicks);
}

TEST(DesktopNotifications, ScheduledReminderPersistsAndListsItsNextFiring) {
  NotifyDir dir;
  // The zone is an hour ahead of UTC. Times are kept in UTC and printed in local time, so a firing
  // at 08:30 is listed as 09:30.
  eng::LocalClock clock(eng::TimeZone::FixedMinutes(60));
  clock.SetFixed(UtcAt(2026, 12, 23, 8, 30));
  eng::Log log;
  eng::LogCapture capture(log);
  {
    eng::DesktopNotifications n(dir.path(), clock, &log);
    // Nothing is scheduled yet: cancelling an unknown id is allowed and logs nothing, as the empty
    // capture at the end confirms.
    n.CancelNotification(1);
    n.ScheduleRepeating(Reminder());
    auto other = Reminder();
    other.id = 7;
    other.delaySeconds = 60;
    other.repeatSeconds = 0;
    // Holds an escape character, which the listing prints as a blank, "Other [2J", so that a title
    // cannot send commands to the terminal.
    other.title = "Other\x1b[2J";
    n.ScheduleRepeating(other);
    // Cancelling and scheduling again must leave a single entry with id 7, hence the list of two
    // below.
    n.CancelNotification(7);
    n.ScheduleRepeating(other);
  }
  // Saving must not leave its temporary file behind.
  EXPECT_FALSE(fs::exists(dir.path() / "notifications.json.tmp"));

  clock.Advance(3600);  // a later run of the game
  eng::DesktopNotifications again(dir.path(), clock, &log);
  auto list = again.List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].request, Reminder());
  EXPECT_EQ(list[0].scheduledAt, UtcAt(2026, 12, 23, 8, 30));
  EXPECT_EQ(list[0].nextFiring, UtcAt(2026, 12, 25, 8, 30));
  EXPECT_EQ(list[1].request.id, 7);
  EXPECT_EQ(FormatNotificationList(list, clock),
            "1  2026-12-25 09:30:00  every 48:00:00  Dravolk Slots  Your bonus is ready, click "
            "here to collect\n"
            "7  2026-12-23 09:31:00  once  Other [2J  Your bonus is ready, click here to collect\n");

  // Now 50 hours after scheduling: the firing at 48 hours is past, so the next one is at 96 hours,
  // on the 27th.
  clock.Advance(49 * 3600.0);  // past the first firing
  EXPECT_EQ(again.List()[0].nextFiring, UtcAt(2026, 12, 27, 8, 30));

  // Rescheduling moves the whole schedule to now.
  again.CancelNotification(7);
  again.CancelNotification(1);
  again.ScheduleRepeating(Reminder());
  // Read through a new object, so the cancelled and the rescheduled entry are both checked as
  // saved on disk.
  list = eng::DesktopNotifications(dir.path(), clock, &log).List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].scheduledAt, clock.UtcNow());
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(eng::FormatNotificationList({}, clock), "no notifications scheduled\n");
}

TEST(DesktopNotifications, BadFileIsReportedMovedAsideAndReplaced) {
  const std::string good =
      R"({"version":1,"notifications":[{"id":1,"scheduledAtUtcTicks":0,"delaySeconds":1,)"
      R"("repeatSeconds":1,"title":"t","text":"x","colourR":1,"colourG":2,"colourB":3,"colourA":4,)"
      R"("sound":true,"vibration":false,"lights":true,"smallIcon":"s","largeIcon":"l"}]})";
  // Swaps the first match of a piece of the valid text, so that a case breaks one field alone. The
  // piece must occur in good: otherwise find gives npos and replace throws.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // From broken text through a wrong shape or version to single bad fields: a wrong type, a value
  // out of range or a missing title. One bad field in an entry is enough to reject the file.
  const std::string cases[] = {
      "not json at all",
      "",
      "[]",
      R"({"version":2,"notifications":[]})",
      R"({"version":1})",
      with(R"("id":1)", R"("id":"1")"),
      with(R"("id":1)", R"("id":99999999999)"),
      with(R"("delaySeconds":1)", R"("delaySeconds":-1)"),
      with(R"("repeatSeconds":1)", R"("repeatSeconds":18446744073709551615)"),
      with(R"("scheduledAtUtcTicks":0)", R"("scheduledAtUtcTicks":3155378976000000000)"),
      with(R"("colourA":4)", R"("colourA":256)"),
      with(R"("sound":true)", R"("sound":1)"),
      with(R"("title":"t",)", ""),
  };
  {
    NotifyDir dir;
    // The unnamed stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(dir.path() / "notifications.json") << good;
    eng::LocalClock clock(eng::TimeZone::Utc());
    ASSERT_EQ(eng::DesktopNotifications(dir.path(), clock).List().size(), 1u);  // the base is valid
  }
  for (const std::string& bad : cases) {
    SCOPED_TRACE(bad);
    NotifyDir dir;
    const fs::path file = dir.path() / "notifications.json";
    // Binary mode keeps the bytes as given, for the exact comparison with the moved file further
    // down.
    std::ofstream(file, std::ios::binary) << bad;
    eng::LocalClock clock(eng::TimeZone::Utc());
    clock.SetFixed(UtcAt(2026, 1, 1));
    eng::Log log;
    eng::LogCapture capture(log);
    eng::DesktopNotifications n(dir.path(), clock, &log);
    EXPECT_TRUE(n.List().empty());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find(file.string() + ".corrupt-"), std::string::npos)
        << capture.lines()[0];
    fs::path moved;
    // The test does not know what follows "corrupt-" in the new name, so it searches the folder
    // for the prefix.
    for (auto& e : fs::directory_iterator(dir.path())) {
      if (e.path().filename().string().rfind("notifications.json.corrupt-", 0) == 0) moved = e.path();
    }
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(ReadAll(moved), bad);

    // With the bad file out of the way, scheduling writes a new one that loads without a second
    // report.
    n.ScheduleRepeating(Reminder());
    EXPECT_EQ(eng::DesktopNotifications(dir.path(), clock, &log).List().size(), 1u);
    EXPECT_EQ(capture.lines().size(), 1u);
  }
}

TEST(MemoryNotifications, RecordsCallsAndReplacesById) {
  eng::MemoryNotifications n;
  n.CancelNotification(1);
  n.ScheduleRepeating(Reminder());
  auto changed = Reminder();
  changed.text = "again";
  n.ScheduleRepeating(changed);
  // The cancel of an unknown id is recorded too, and so are both schedules, although the second
  // replaces the first in the list.
  EXPECT_EQ(n.calls(), (std::vector<std::string>{"cancel 1", "schedule 1", "schedule 1"}));
  ASSERT_EQ(n.scheduled().size(), 1u);
  EXPECT_EQ(n.scheduled()[0].text, "again");
  n.CancelNotification(1);
  EXPECT_TRUE(n.scheduled().empty());
}

}  // namespace
