#pragma once
// The request state of the advertisement service and the consent gate.
namespace slots {
enum class State { None = 0, WaitingForResponse = 1, ERROR = 2, OK = 3 };
}  // namespace slots
