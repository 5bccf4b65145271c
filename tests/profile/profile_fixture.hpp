#pragma once
// A device for profile tests: stored settings that survive "launches" (one
// engine per launch), a fixed wall clock and a recording notification service.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/clock.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/settings.hpp"
#include "platform/notifications/notifications.hpp"
#include "profile/find_profile.hpp"
#include "profile/user_data.hpp"
#include "profile/user_data_template.hpp"

namespace profile_test {

// An in-memory store that also records every read and write by key, so the
// save and load orders can be checked.
class RecordingSettings final : public eng::Settings {
 public:
  int GetInt(std::string_view key, int def = 0) const override { return Read(key), cache.GetInt(key, def); }
  double GetFloat(std::string_view key, double def = 0.0) const override {
    return Read(key), cache.GetFloat(key, def);
  }
  std::string GetString(std::string_view key, std::string_view def = "") const override {
    return Read(key), cache.GetString(key, def);
  }
  void SetInt(std::string_view key, int v) override { Write(key), cache.Set(key, v); }
  void SetFloat(std::string_view key, double v) override { Write(key), cache.Set(key, v); }
  void SetString(std::string_view key, std::string_view v) override { Write(key), cache.Set(key, std::string(v)); }
  bool HasKey(std::string_view key) const override { return cache.Has(key); }
  std::optional<eng::SettingValue> GetValue(std::string_view key) const override { return Read(key), cache.Get(key); }
  std::string KeepAside(const std::map<std::string, eng::SettingValue, std::less<>>& values) override {
    for (const auto& [k, v] : values) keptAside[k] = v;
    return "kept-aside";
  }
  std::map<std::string, eng::SettingValue, std::less<>> keptAside;
  void DeleteKey(std::string_view key) override { cache.Erase(key); }
  void DeleteAll() override { cache.Clear(); }
  void Save() override { ++saves; }
  void Begin() override { ++depth; }
  bool Commit() override {
    if (depth > 0) --depth;
    return true;
  }
  void Rollback() override { depth = 0; }
  bool inTransaction() const override { return depth > 0; }
  eng::Ledger& ledger() override { return ledgerRows; }
  const eng::Ledger& ledger() const override { return ledgerRows; }
  bool writable() const override { return true; }
  std::string writeProblem() const override { return {}; }

  eng::SettingsCache cache;
  eng::MemoryLedger ledgerRows;
  int depth = 0;
  mutable std::vector<std::string> reads;
  std::vector<std::string> writes;
  int saves = 0;

 private:
  void Read(std::string_view key) const { reads.emplace_back(key); }
  void Write(std::string_view key) { writes.emplace_back(key); }
};

inline eng::DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *eng::DateTime::Make(y, mo, d, h, mi, s, 0, eng::DateTimeKind::Utc);
}

// The moment every test's first launch happens, and its zone (UTC+2).
inline const eng::DateTime kLaunch = Utc(2026, 6, 1, 12, 0, 0);
inline constexpr int kZoneMinutes = 120;

// One run of the application on a device whose store persists between runs.
class Launch {
 public:
  explicit Launch(const eng::SettingsCache& stored = {}, int zoneMinutes = kZoneMinutes,
                  eng::DateTime utcNow = kLaunch)
      : capture(engine.log()) {
    auto s = std::make_unique<RecordingSettings>();
    s->cache = stored;
    store = s.get();
    engine.SetSettings(std::move(s));
    engine.clock().SetZone(eng::TimeZone::FixedMinutes(zoneMinutes));
    engine.clock().SetFixed(utcNow);
  }

  slots::UserData& Profile() {
    slots::UserDataTemplateConfig config;
    config.notifications = &notes;
    slots::UserData* p = slots::FindOrCreateProfile(engine, slots::UserDataTemplate(config));
    return *p;
  }

  // Frames and wall-clock time advance together, a second at a time (in step
  // only while the runner's step is within the engine's 0.1 s frame clamp).
  void Play(double seconds) {
    for (double left = seconds; left > 0; left -= 1) {
      const double chunk = left < 1 ? left : 1;
      run.RunSeconds(chunk);
      engine.clock().Advance(chunk);
    }
  }

  eng::MemoryNotifications notes;  // outlives the engine and its profile
  eng::Engine engine;
  RecordingSettings* store = nullptr;
  eng::HeadlessRunner run{engine};
  eng::LogCapture capture;
};

}  // namespace profile_test
