#include "platform/backend/web/local_storage_area.hpp"
#include "platform/backend/web/shared/browser_settings.hpp"
#include "platform/backend/web/web_services.hpp"

#include <emscripten.h>

#include <random>
#include <string>

namespace {

// Texts cross as UTF-8 with their byte length, so a value may hold any
// character but NUL. A reply waits in `Module.slotsStoreReply` between the
// call that sizes it and the one that copies it out.
EM_JS(int, slots_ls_available, (), {
  try {
    const k = "dravolk-slots:probe";
    window.localStorage.setItem(k, "1");
    window.localStorage.removeItem(k);
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(int, slots_ls_get, (const char* key, int keyLength), {
  const v = window.localStorage.getItem(UTF8ToString(key, keyLength));
  if (v === null) return -1;
  Module.slotsStoreReply = v;
  return lengthBytesUTF8(v);
});

EM_JS(int, slots_ls_keys, (const char* prefix, int prefixLength), {
  const p = UTF8ToString(prefix, prefixLength);
  const found = [];
  const ls = window.localStorage;
  for (let i = 0; i < ls.length; ++i) {
    const k = ls.key(i);
    if (k !== null && k.startsWith(p)) found.push(k);
  }
  Module.slotsStoreReply = found.join("\n");
  return lengthBytesUTF8(Module.slotsStoreReply);
});

EM_JS(void, slots_ls_take, (char* out, int size), {
  stringToUTF8(Module.slotsStoreReply, out, size);
  Module.slotsStoreReply = "";
});

EM_JS(int, slots_ls_set, (const char* key, int keyLength, const char* value, int valueLength), {
  try {
    window.localStorage.setItem(UTF8ToString(key, keyLength), UTF8ToString(value, valueLength));
    return 1;
  } catch (e) {
    return 0;  // QuotaExceededError: the old value stays
  }
});

EM_JS(void, slots_ls_remove, (const char* key, int keyLength), {
  window.localStorage.removeItem(UTF8ToString(key, keyLength));
});

int Length(std::string_view s) { return static_cast<int>(s.size()); }

std::string TakeReply(int length) {
  if (length <= 0) return {};
  std::string out(static_cast<size_t>(length) + 1, '\0');
  slots_ls_take(out.data(), length + 1);
  out.resize(static_cast<size_t>(length));
  return out;
}

}  // namespace

namespace eng::web {

bool LocalStorageArea::Available() { return slots_ls_available() == 1; }

std::optional<std::string> LocalStorageArea::Get(std::string_view key) const {
  const int n = slots_ls_get(key.data(), Length(key));
  if (n < 0) return std::nullopt;
  return TakeReply(n);
}

bool LocalStorageArea::Set(std::string_view key, std::string_view value) {
  return slots_ls_set(key.data(), Length(key), value.data(), Length(value)) == 1;
}

void LocalStorageArea::Remove(std::string_view key) { slots_ls_remove(key.data(), Length(key)); }

std::vector<std::string> LocalStorageArea::Keys(std::string_view prefix) const {
  const std::string joined = TakeReply(slots_ls_keys(prefix.data(), Length(prefix)));
  std::vector<std::string> out;
  size_t start = 0;
  while (start < joined.size()) {
    size_t end = joined.find('\n', start);
    if (end == std::string::npos) end = joined.size();
    out.push_back(joined.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::unique_ptr<Settings> OpenWebSettings(Log& log, std::string* error) {
  if (!LocalStorageArea::Available()) {
    if (error) *error = "this browser keeps no storage for the page (storage is switched off or the window is private)";
    return nullptr;
  }
  static LocalStorageArea area;  // the page's storage lives as long as the page
  // This page's name as the game's writer: a tab opened later takes the game over.
  std::random_device random;
  const std::string writer = "page-" + std::to_string(random()) + "-" + std::to_string(random());
  return BrowserSettings::Open(area, log, writer);
}

}  // namespace eng::web
