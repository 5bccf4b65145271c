/*
 * Turns a spin record into JSON text and back; both functions must use the same keys, since a key
 * renamed in one alone makes decoding fail or lose the time.
 */
#include "slot_engine/play_record.hpp"

#include <nlohmann/json.hpp>

namespace slots {

std::string EncodeSpinRecord(const SpinRecord& r) {
  // A NaN or infinite amount is dumped as null, which the decoder's number reads then reject.
  nlohmann::json lines = nlohmann::json::array();
  for (const SpinRecord::Line& l : r.lines) lines.push_back({{"line", l.line}, {"win", l.win}, {"rows", l.rows}});
  nlohmann::json j = {{"kind", "spin"},        {"face", r.face},         {"rowsPerReel", r.rowsPerReel},
                      {"lines", lines},        {"stake", r.stake},       {"win", r.win},
                      {"balance", r.balance},  {"freeSpin", r.freeSpin}, {"freeSpinsWon", r.freeSpinsWon},
                      {"lineCount", r.lineCount}, {"lineBet", r.lineBet}, {"time", r.time}};
  return j.dump();
}

std::optional<SpinRecord> DecodeSpinRecord(const std::string& text) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  // Malformed text arrives here as a discarded value, not an exception; the object test must
  // precede value(), which throws on other JSON types.
  if (j.is_discarded() || !j.is_object() || j.value("kind", "") != "spin") return std::nullopt;
  try {
    SpinRecord r;
    r.face = j.at("face").get<std::vector<int>>();
    r.rowsPerReel = j.at("rowsPerReel").get<int>();
    // The braces fill Line by position, so this order must match its members.
    for (const auto& l : j.at("lines")) r.lines.push_back({l.at("line").get<int>(), l.at("win").get<double>(),
                                                           l.at("rows").get<std::vector<int>>()});
    r.stake = j.at("stake").get<double>();
    r.win = j.at("win").get<double>();
    r.balance = j.at("balance").get<double>();
    r.freeSpin = j.at("freeSpin").get<bool>();
    r.freeSpinsWon = j.at("freeSpinsWon").get<int>();
    r.lineCount = j.at("lineCount").get<int>();
    r.lineBet = j.at("lineBet").get<double>();
    // Only the time may be absent: without "time" the record decodes with an empty one, without
    // "lineBet" at() throws and the partly filled record is dropped.
    r.time = j.value("time", "");
    return r;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace slots
