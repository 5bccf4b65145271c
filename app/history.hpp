#pragma once
// `slots history`: the last plays kept in the store, for the player to look
// back on. Reads only; needs no lock on the data folder.
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/engine/ledger.hpp"

namespace slots {

struct HistoryOptions {
  std::string dataDir;  // empty: the user's data folder
  bool json = false;
};

int RunHistory(const HistoryOptions& options);

// The plays (newest first) as the command prints them.
void PrintHistory(const std::vector<eng::PlayRecord>& plays, bool json, std::ostream& out);

}  // namespace slots
