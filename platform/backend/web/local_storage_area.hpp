#pragma once
// The page's localStorage as a KeyValueArea: the stored settings, the ledger
// and the plays live there (OpenWebSettings in web_services.hpp). Writes are
// synchronous, so a value set is there for the next load of the page.
#include "platform/backend/web/shared/key_value_area.hpp"

namespace eng::web {

class LocalStorageArea final : public KeyValueArea {
 public:
  // False when the page may not use localStorage at all.
  static bool Available();
  std::optional<std::string> Get(std::string_view key) const override;
  bool Set(std::string_view key, std::string_view value) override;
  void Remove(std::string_view key) override;
  std::vector<std::string> Keys(std::string_view prefix) const override;
};

}  // namespace eng::web
