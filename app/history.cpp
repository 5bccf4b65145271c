/*
 * Lists the player's most recent plays, as JSON or as text with the reels drawn cell by cell.
 * RunHistory opens the store read-only, takes the records from its ledger and hands them to
 * PrintHistory, which does the formatting for both forms and writes to the stream it is given.
 */
#include "app/history.hpp"

#include <iostream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/engine/log.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/store/sqlite_settings.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/play_record.hpp"

namespace slots {

void PrintHistory(const std::vector<eng::PlayRecord>& plays, bool json, std::ostream& out) {
  if (json) {
    nlohmann::json list = nlohmann::json::array();
    for (const eng::PlayRecord& p : plays) {
      nlohmann::json data = nlohmann::json::parse(p.data, nullptr, false);
      // A record that does not parse stays in the list with a null play, so its id and settled
      // flag still show.
      if (data.is_discarded()) data = nullptr;
      list.push_back({{"id", p.id}, {"settled", p.settled}, {"play", data}});
    }
    out << list.dump(2) << "\n";
    return;
  }
  if (plays.empty()) {
    out << "no plays kept yet\n";
    return;
  }
  for (const eng::PlayRecord& p : plays) {
    const std::optional<SpinRecord> r = DecodeSpinRecord(p.data);
    if (!r) {
      out << "play " << p.id << ": not a spin this version can show\n\n";
      continue;
    }
    out << fmt::format("play {}  {}{}{}\n", p.id, r->time.empty() ? "" : r->time, r->freeSpin ? "  free spin" : "",
                       p.settled ? "" : "  (not settled yet: settled at the next start)");
    out << fmt::format("  stake {}  win {}  balance {}\n", eng::FormatNumber(r->stake), eng::FormatNumber(r->win),
                       eng::FormatNumber(r->balance));
    // The face as it stood (row 0 on top); a paying run's cells in brackets.
    const int rows = r->rowsPerReel;
    // The face is stored reel after reel: row k of a reel is at reel * rows + k. With 4 rows and
    // 20 cells there are 5 reels, and row 1 of reel 2 is cell 9. Zero rows give zero reels instead
    // of a division by zero.
    const int reels = rows > 0 ? static_cast<int>(r->face.size()) / rows : 0;
    std::vector<std::vector<bool>> paid(static_cast<size_t>(reels), std::vector<bool>(static_cast<size_t>(std::max(rows, 0))));
    // Entry j of a line's rows is its row on reel j. Entries past the last reel or outside 0 to
    // rows - 1 are passed over, since they would index outside the grid.
    for (const SpinRecord::Line& l : r->lines)
      for (size_t j = 0; j < l.rows.size() && j < static_cast<size_t>(reels); ++j)
        if (l.rows[j] >= 0 && l.rows[j] < rows) paid[j][static_cast<size_t>(l.rows[j])] = true;
    for (int k = 0; k < rows; ++k) {
      out << "   ";
      for (int reel = 0; reel < reels; ++reel) {
        const int symbol = r->face[static_cast<size_t>(reel * rows + k)];
        out << (paid[static_cast<size_t>(reel)][static_cast<size_t>(k)] ? fmt::format(" [{:>2}]", symbol)
                                                                          : fmt::format("  {:>2} ", symbol));
      }
      out << "\n";
    }
    for (const SpinRecord::Line& l : r->lines) {
      std::string cells;
      for (int row : l.rows) {
        if (!cells.empty()) cells += ',';
        cells += std::to_string(row);
      }
      out << fmt::format("  line {} paid {} (rows {})\n", l.line + 1, eng::FormatNumber(l.win), cells);
    }
    out << "\n";
  }
}

int RunHistory(const HistoryOptions& o) {
  const std::filesystem::path dir = o.dataDir.empty() ? eng::DefaultDataDir() : std::filesystem::path(o.dataDir);
  eng::Log log;
  log.AddSink(eng::Log::StderrSink());
  std::string error;
  eng::SqliteSettings::OpenOptions options;
  options.readOnly = true;
  auto store = eng::SqliteSettings::Open(dir, log, &error, options);
  if (!store) {
    // Without settings.db nothing has been stored here yet, which is an empty history and exit
    // code 0. If the file exists, failing to open it is an error.
    if (!std::filesystem::exists(dir / "settings.db")) {
      PrintHistory({}, o.json, std::cout);
      return 0;
    }
    std::cerr << "slots: " << error << "\n";
    return 1;
  }
  PrintHistory(store->ledger().RecentPlays(static_cast<int>(UserData::kKeptPlays)), o.json, std::cout);
  return 0;
}

}  // namespace slots
