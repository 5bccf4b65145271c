/*
 * Builds the reminder and swaps it in under one fixed id: the pending one is cancelled before the
 * new one is scheduled, so repeated calls restart the wait instead of adding further reminders.
 */
#include "profile/reminder.hpp"

namespace slots {

eng::NotificationRequest ReminderRequest(std::int64_t periodSeconds) {
  eng::NotificationRequest r;
  r.id = kReminderId;
  r.delaySeconds = periodSeconds;
  r.repeatSeconds = periodSeconds;
  r.title = "Dravolk Slots";
  r.text = "Your bonus is ready, click here to collect";
  r.colour = {255, 68, 68, 255};
  r.sound = true;
  r.vibration = true;
  r.lights = true;
  r.smallIcon = "notify_icon_small";
  r.largeIcon = "app_icon";
  return r;
}

void ScheduleReminder(eng::Notifications& service, std::int64_t periodSeconds) {
  service.CancelNotification(kReminderId);
  service.ScheduleRepeating(ReminderRequest(periodSeconds));
}

}  // namespace slots
