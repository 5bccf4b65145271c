#pragma once
// The repeating "come back" reminder the profile schedules whenever the
// player leaves or returns to the game.
#include <cstdint>

#include "platform/notifications/notifications.hpp"

namespace slots {

inline constexpr int kReminderId = 1;

// The reminder firing `periodSeconds` from now and every `periodSeconds` after.
eng::NotificationRequest ReminderRequest(std::int64_t periodSeconds);

// Replaces the pending reminder with a fresh one.
void ScheduleReminder(eng::Notifications& service, std::int64_t periodSeconds);

}  // namespace slots
