#pragma once
// The device's local-notification service: a repeating reminder by id.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/clock.hpp"
#include "platform/engine/log.hpp"

namespace eng {

struct NotificationColour {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(const NotificationColour&, const NotificationColour&) = default;
};

struct NotificationRequest {
  int id = 0;
  std::int64_t delaySeconds = 0;   // until the first firing
  std::int64_t repeatSeconds = 0;  // between firings; 0 fires once
  std::string title;
  std::string text;
  NotificationColour colour;
  bool sound = false;
  bool vibration = false;
  bool lights = false;
  std::string smallIcon;  // resource names
  std::string largeIcon;
  friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

class Notifications {
 public:
  virtual ~Notifications() = default;
  virtual void CancelNotification(int id) = 0;
  // Replaces any notification with the same id.
  virtual void ScheduleRepeating(const NotificationRequest& request) = 0;
};

// Records calls for tests.
class MemoryNotifications final : public Notifications {
 public:
  void CancelNotification(int id) override;
  void ScheduleRepeating(const NotificationRequest& request) override;

  const std::vector<NotificationRequest>& scheduled() const { return scheduled_; }
  // Every call in order, e.g. "cancel 1", "schedule 1".
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  std::vector<NotificationRequest> scheduled_;
  std::vector<std::string> calls_;
};

struct ScheduledNotification {
  NotificationRequest request;
  DateTime scheduledAt;  // UTC
  DateTime nextFiring;   // UTC
};

// The schedule moment plus the delay while that is still ahead of `now`,
// else the first repeat after `now`; a one-shot that has passed keeps its
// (past) firing time. Negative delays and intervals count as 0.
DateTime NextFiring(const DateTime& scheduledAtUtc, std::int64_t delaySeconds,
                    std::int64_t repeatSeconds, const DateTime& nowUtc);

// Desktop: keeps the scheduled reminders in <dataDir>/notifications.json so
// they survive restarts and can be listed. The clock and log must outlive it.
class DesktopNotifications final : public Notifications {
 public:
  DesktopNotifications(std::filesystem::path dataDir, LocalClock& clock, Log* log = nullptr);

  void CancelNotification(int id) override;
  void ScheduleRepeating(const NotificationRequest& request) override;

  // Ordered by id.
  std::vector<ScheduledNotification> List() const;
  const std::filesystem::path& path() const { return path_; }

 private:
  struct Entry {
    NotificationRequest request;
    std::int64_t scheduledAtTicks;  // UTC
  };
  void Load();
  void Store();
  void Report(const std::string& line);

  std::filesystem::path path_;
  LocalClock& clock_;
  Log* log_;
  std::vector<Entry> entries_;
};

// One line each for `slots notifications`:
// "<id>  <next firing, local>  every <interval>  <title>  <text>".
std::string FormatNotificationList(const std::vector<ScheduledNotification>& list,
                                   const LocalClock& clock);

}  // namespace eng
