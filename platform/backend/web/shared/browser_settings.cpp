/*
 * Stores settings, ledger rows and plays as separate text entries in a key-value area, and serves
 * them from copies in memory that Load fills. Changes become lists of AreaWrite and go through
 * Write, which queues them inside a transaction and otherwise passes them to Apply. Apply puts a
 * batch of two or more into a journal entry before touching the others, so an interrupted batch is
 * finished by the next Apply or Load. Commit sends the whole queue as one batch, and on failure
 * puts the cache and the ledger back to where Begin found them. Once readOnly_ is set it stays
 * set, and Write refuses from then on.
 */
#include "platform/backend/web/shared/browser_settings.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/engine/corrupt_file.hpp"

namespace eng::web {
namespace {

// The keys below are built from this string during static initialisation, which runs in order of
// definition, so it has to stay first.
const std::string kPrefix = kAreaPrefix;
const std::string kVersionKey = kPrefix + "version";
const std::string kJournalKey = kPrefix + "journal";
const std::string kSettingPrefix = kPrefix + "s:";
const std::string kRowPrefix = kPrefix + "l:";
const std::string kPlayPrefix = kPrefix + "p:";
const std::string kWriterKey = kPrefix + "writer";
constexpr std::string_view kJournalMagic = "J1;";
constexpr const char* kFullText = "the browser's storage for this page is full";

// Seventeen significant digits bring any finite double back exactly: 0.1 is written as
// 0.10000000000000001. The longest such text is about 24 characters, well within the buffer.
std::string Number(double d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}

// A whole decimal integer in [lo, hi]; nothing else.
std::optional<long long> ParseInteger(std::string_view s, long long lo, long long hi) {
  // Twenty characters is the length of the smallest 64-bit value, -9223372036854775808.
  if (s.empty() || s.size() > 20) return std::nullopt;
  const std::string text(s);
  // strtoll would skip leading spaces and take a plus sign; checking the first character refuses
  // both.
  if (!(std::isdigit(static_cast<unsigned char>(text[0])) || (text[0] == '-' && text.size() > 1))) return std::nullopt;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise look like a new one.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // The end pointer must reach the end of the text, which refuses "12x" and a lone "-" followed by
  // letters.
  if (errno != 0 || end != text.c_str() + text.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<double> ParseDouble(std::string_view s) {
  if (s.empty() || s.size() > 40 || std::isspace(static_cast<unsigned char>(s.front()))) return std::nullopt;
  const std::string text(s);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return v;
}

// The kind comes last so that it may hold tabs itself. Amount -5, balance 95, play 7 and kind
// "bet" give -5, 95, 7 and bet with tabs between. The sequence number is left out because the
// entry's key carries it.
std::string EncodeRow(const LedgerRow& r) {
  return Number(r.amount) + "\t" + Number(r.balance) + "\t" + std::to_string(r.play) + "\t" + r.kind;
}

// Cuts three fields off at the first three tabs and takes the rest as the kind, which may not be
// empty. The caller fills in seq from the key.
std::optional<LedgerRow> DecodeRow(std::string_view text) {
  LedgerRow r;
  std::string_view parts[3];
  for (auto& part : parts) {
    const size_t tab = text.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    part = text.substr(0, tab);
    text.remove_prefix(tab + 1);
  }
  const auto amount = ParseDouble(parts[0]);
  const auto balance = ParseDouble(parts[1]);
  const auto play = ParseInteger(parts[2], 0, std::numeric_limits<int64_t>::max());
  if (!amount || !balance || !play || text.empty()) return std::nullopt;
  r.amount = *amount;
  r.balance = *balance;
  r.play = *play;
  r.kind = std::string(text);
  return r;
}

// The key must begin with the prefix, as those listed by Keys(prefix) do. A row key ending in
// "l:12" gives 12; zero and negative numbers are refused.
std::optional<int64_t> KeyNumber(const std::string& key, const std::string& prefix) {
  const auto n = ParseInteger(std::string_view(key).substr(prefix.size()), 1, std::numeric_limits<int64_t>::max());
  if (!n) return std::nullopt;
  return static_cast<int64_t>(*n);
}

}  // namespace

// The leading letter keeps the type: the int 1 becomes "i:1" and the double 1.0 becomes "f:1", so
// each is read back as what it was.
std::string EncodeSetting(const SettingValue& v) {
  if (const int* i = std::get_if<int>(&v)) return "i:" + std::to_string(*i);
  if (const double* d = std::get_if<double>(&v)) return "f:" + Number(*d);
  return "s:" + std::get<std::string>(v);
}

// An integer outside the range of int is refused, not cut down. "s:" alone is valid and means an
// empty text.
std::optional<SettingValue> DecodeSetting(std::string_view text) {
  if (text.size() < 2 || text[1] != ':') return std::nullopt;
  const std::string_view body = text.substr(2);
  switch (text[0]) {
    case 'i':
      if (auto v = ParseInteger(body, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
        return SettingValue(static_cast<int>(*v));
      return std::nullopt;
    case 'f':
      if (auto v = ParseDouble(body)) return SettingValue(*v);
      return std::nullopt;
    case 's':
      return SettingValue(std::string(body));
    default:
      return std::nullopt;
  }
}

// "J1;" then per write: "S<key length>:<key><value length>:<value>" or
// "R<key length>:<key>". Lengths in bytes.
std::string EncodeJournal(const std::vector<AreaWrite>& writes) {
  // Because lengths go in front, keys and values may hold colons or any other byte. Setting "abc"
  // to "5" and then removing "x" gives "J1;S3:abc1:5R1:x".
  std::string out(kJournalMagic);
  for (const auto& [key, value] : writes) {
    out += value ? 'S' : 'R';
    out += std::to_string(key.size()) + ":" + key;
    if (value) out += std::to_string(value->size()) + ":" + *value;
  }
  return out;
}

// All or nothing: one malformed write refuses the whole journal, so half a transaction is never
// returned. "J1;" alone is a valid, empty list.
std::optional<std::vector<AreaWrite>> DecodeJournal(std::string_view text) {
  if (text.substr(0, kJournalMagic.size()) != kJournalMagic) return std::nullopt;
  text.remove_prefix(kJournalMagic.size());
  // Takes one length-prefixed field off the front of `text`. From "3:abc1:5" it returns "abc" and
  // leaves "1:5" for the next call.
  auto field = [&text]() -> std::optional<std::string> {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // Bounding the length by what is left also keeps the sum in the next check from overflowing.
    const auto n = ParseInteger(text.substr(0, colon), 0, static_cast<long long>(text.size()));
    // The sign is checked separately because ParseInteger reads "-0" as a valid 0.
    if (!n || text.substr(0, 1) == "-" || colon + 1 + static_cast<size_t>(*n) > text.size()) return std::nullopt;
    std::string out(text.substr(colon + 1, static_cast<size_t>(*n)));
    text.remove_prefix(colon + 1 + static_cast<size_t>(*n));
    return out;
  };
  std::vector<AreaWrite> writes;
  while (!text.empty()) {
    const char op = text.front();
    text.remove_prefix(1);
    if (op != 'S' && op != 'R') return std::nullopt;
    auto key = field();
    if (!key) return std::nullopt;
    if (op == 'R') {
      writes.emplace_back(std::move(*key), std::nullopt);
      continue;
    }
    auto value = field();
    if (!value) return std::nullopt;
    writes.emplace_back(std::move(*key), std::move(*value));
  }
  return writes;
}

// The ledger in memory, its changes written through the store. Inside a
// transaction the store holds the writes back until the commit; an undo goes
// back to where the transaction began.
class BrowserLedger final : public Ledger {
 public:
  explicit BrowserLedger(BrowserSettings& owner) : owner_(owner) {}

  void Load(std::vector<LedgerRow> rows, std::vector<PlayRecord> plays) { kept_.Load(std::move(rows), std::move(plays)); }

  // Each change is written to the storage first and kept in memory only once written.
  int64_t Append(const LedgerRow& row) override {
    LedgerRow r = row;
    // The number is needed before the write because it forms the entry's key. If the write is
    // refused, 0 is returned and memory is unchanged.
    r.seq = kept_.NextSeq();
    if (!owner_.Write({{RowKey(r.seq), EncodeRow(r)}})) return 0;
    return kept_.Append(r);
  }
  std::vector<LedgerRow> Rows() const override { return kept_.Rows(); }
  std::optional<LedgerRow> Last() const override { return kept_.Last(); }
  int64_t Count() const override { return kept_.Count(); }

  void Prune(int64_t keep) override {
    if (keep < 0 || Count() <= keep) return;
    const std::vector<LedgerRow>& rows = kept_.rows();
    // With 10 rows and keep 3, cut is 7: rows 0 to 5 are removed, and row 6 is turned into the
    // opening row that stands for everything before the kept three. Removals and opening row go in
    // one batch, so a reload cannot find one without the other.
    const size_t cut = rows.size() - static_cast<size_t>(keep);
    const LedgerRow opening = MemoryLedger::OpeningAfter(rows[cut - 1]);
    std::vector<AreaWrite> writes;
    for (size_t i = 0; i + 1 < cut; ++i) writes.emplace_back(RowKey(rows[i].seq), std::nullopt);
    writes.emplace_back(RowKey(opening.seq), EncodeRow(opening));
    if (owner_.Write(std::move(writes))) kept_.Prune(keep);
  }

  void PutPlay(const PlayRecord& play) override {
    // One digit for settled, a tab, then the data, which may hold tabs since Load takes everything
    // from the third character on. A play with a known id overwrites its entry.
    if (owner_.Write({{PlayKey(play.id), std::string(play.settled ? "1" : "0") + "\t" + play.data}})) kept_.PutPlay(play);
  }

  void PrunePlays(int64_t keep) override {
    const std::vector<PlayRecord>& plays = kept_.plays();
    if (keep < 0 || static_cast<int64_t>(plays.size()) <= keep) return;
    const size_t cut = plays.size() - static_cast<size_t>(keep);
    std::vector<AreaWrite> writes;
    for (size_t i = 0; i < cut; ++i) writes.emplace_back(PlayKey(plays[i].id), std::nullopt);
    if (owner_.Write(std::move(writes))) kept_.PrunePlays(keep);
  }

  std::vector<PlayRecord> RecentPlays(int n) const override { return kept_.RecentPlays(n); }
  int64_t LastPlayId() const override { return kept_.LastPlayId(); }

  // A transaction's undo, on the copy in memory (the storage's own writes are
  // undone by BrowserSettings).
  void Mark() { kept_.Mark(); }
  void Undo() { kept_.Undo(); }
  void Forget() { kept_.Forget(); }

 private:
  static std::string RowKey(int64_t seq) { return kRowPrefix + std::to_string(seq); }
  static std::string PlayKey(int64_t id) { return kPlayPrefix + std::to_string(id); }

  BrowserSettings& owner_;
  MemoryLedger kept_;
};

// The stamp is taken once, so all entries set aside by this object carry the same one.
BrowserSettings::BrowserSettings(KeyValueArea& area, Log& log)
    : area_(area), log_(log), stamp_(UtcStampForFileName()), ledger_(std::make_unique<BrowserLedger>(*this)) {}

// Defined here because unique_ptr needs the complete BrowserLedger to destroy it.
BrowserSettings::~BrowserSettings() = default;

// With an empty writer, or one the area will not store, writer_ stays empty and later writes are
// made without the check for another tab.
std::unique_ptr<BrowserSettings> BrowserSettings::Open(KeyValueArea& area, Log& log, std::string writer) {
  std::unique_ptr<BrowserSettings> s(new BrowserSettings(area, log));
  // Taken before reading, so an earlier page stops before it can write past what this one reads.
  if (!writer.empty() && area.Set(kWriterKey, writer)) s->writer_ = std::move(writer);
  s->Load();
  return s;
}

bool BrowserSettings::StillTheWriter() {
  if (writer_.empty() || readOnly_) return !readOnly_;
  // The page opened last has put its own name here, so a different name means this page has been
  // replaced. That turns it read-only for good, and the warning and notice come once.
  if (area_.Get(kWriterKey) == writer_) return true;
  readOnly_ = true;
  problem_ = "the game is open in another tab or window";
  log_.Warning("settings: the game was opened in another tab or window; this one no longer saves");
  notice_ = "The game was opened in another tab or window: this one goes on, but nothing it wins is saved. "
            "Play in the newer one.";
  return false;
}

Ledger& BrowserSettings::ledger() { return *ledger_; }
const Ledger& BrowserSettings::ledger() const { return *ledger_; }

// Copies the entry to a "bad:" key and removes the original only after the copy is stored, so a
// full storage cannot lose it. If it cannot be copied, the whole store turns read-only.
void BrowserSettings::KeepBadEntry(const std::string& entry, const std::string& why) {
  const std::string name = entry.substr(kPrefix.size());
  const std::string aside = kPrefix + "bad:" + stamp_ + ":" + name;
  const auto value = area_.Get(entry);
  if (readOnly_ || !value || !area_.Set(aside, *value)) {
    // Never dropped: left where it is, and nothing is written over it.
    log_.Warning("settings: the browser's stored entry \"" + name + "\" is not readable (" + why +
                 ") and cannot be kept aside; the store is opened read-only and nothing is saved");
    // A store that was already read-only has its reason in notice_, and that one is kept.
    if (!readOnly_) notice_ = "Part of your saved game could not be read: the game goes on, but nothing new is saved.";
    readOnly_ = true;
    problem_ = "the store is open read-only";
    return;
  }
  area_.Remove(entry);
  log_.Warning("settings: the browser's stored entry \"" + name + "\" is not readable (" + why + "); kept it as \"" +
               aside.substr(kPrefix.size()) + "\" and went on without it");
  if (notice_.empty())
    notice_ = "Part of your saved game could not be read and was set aside in the browser's storage; the game goes on without it.";
}

// The order matters: the version decides whether anything may be written, then the journal is
// finished, and only then are the entries read, so the copies in memory include that transaction.
// Unreadable entries are passed to KeepBadEntry one by one and the rest still load.
void BrowserSettings::Load() {
  const auto version = area_.Get(kVersionKey);
  const auto number = version ? ParseInteger(*version, 1, 1000000) : std::nullopt;
  if (version && number && *number > kAreaVersion) {
    log_.Warning("settings: the browser's store was written by a newer version of the game (layout " + *version +
                 ", this one knows up to " + std::to_string(kAreaVersion) + "); it is opened read-only and nothing is saved");
    notice_ = "Your saved game is from a newer version of the game: it is shown read-only and nothing you win here is saved.";
    readOnly_ = true;
    problem_ = "the store is open read-only";
  } else if (!version || !number) {
    if (version) KeepBadEntry(kVersionKey, "not a layout version");
    // Setting the bad version aside may have just made the store read-only; in that case it must
    // not be overwritten.
    if (!readOnly_ && !area_.Set(kVersionKey, std::to_string(kAreaVersion))) Failed(kFullText);
  }

  // A transaction the page did not finish writing is finished first.
  if (const auto journal = area_.Get(kJournalKey)) {
    // Has to be moved away before any write, because Apply removes the journal entry even when it
    // cannot decode it.
    if (!DecodeJournal(*journal)) KeepBadEntry(kJournalKey, "not a whole transaction");
    else if (!readOnly_) Apply({});
  }

  // Keys returns its own list, so KeepBadEntry can add and remove entries during the loop.
  for (const std::string& key : area_.Keys(kSettingPrefix)) {
    const auto text = area_.Get(key);
    const auto value = text ? DecodeSetting(*text) : std::nullopt;
    if (!value) {
      KeepBadEntry(key, "not an int, float or text value");
      continue;
    }
    cache_.Set(std::string_view(key).substr(kSettingPrefix.size()), *value);
  }
  std::vector<LedgerRow> rows;
  for (const std::string& key : area_.Keys(kRowPrefix)) {
    const auto seq = KeyNumber(key, kRowPrefix);
    const auto text = area_.Get(key);
    auto row = text ? DecodeRow(*text) : std::nullopt;
    if (!seq || !row) {
      KeepBadEntry(key, "not a ledger row");
      continue;
    }
    row->seq = *seq;
    rows.push_back(std::move(*row));
  }
  std::vector<PlayRecord> plays;
  for (const std::string& key : area_.Keys(kPlayPrefix)) {
    const auto id = KeyNumber(key, kPlayPrefix);
    const auto text = area_.Get(key);
    // The shortest valid play is two characters, the settled digit and the tab, with empty data.
    if (!id || !text || text->size() < 2 || ((*text)[0] != '0' && (*text)[0] != '1') || (*text)[1] != '\t') {
      KeepBadEntry(key, "not a play");
      continue;
    }
    plays.push_back({*id, text->substr(2), (*text)[0] == '1'});
  }
  ledger_->Load(std::move(rows), std::move(plays));
}

// Logged only when the reason changes, so a storage that stays full does not repeat the warning at
// each write.
void BrowserSettings::Failed(const std::string& why) {
  if (problem_ != why) log_.Warning("settings: could not write to the browser's storage: " + why);
  problem_ = why;
}

void BrowserSettings::Succeeded() {
  if (!problem_.empty() && !readOnly_) {
    log_.Write("settings: the browser's storage is written again");
    problem_.clear();
  }
}

// True means the writes are stored or held in the journal, so the caller may keep them in memory.
// False means none of them was made.
bool BrowserSettings::Apply(const std::vector<AreaWrite>& writes) {
  // A journal left by a run that could not finish goes first, so nothing
  // written after it is ever undone by its replay.
  if (const auto left = area_.Get(kJournalKey)) {
    const auto earlier = DecodeJournal(*left);
    if (earlier) {
      for (const auto& [key, value] : *earlier) {
        // Replaying is harmless for writes that were already done, since each sets a whole value
        // or removes a key. If one fails, the journal stays and the next call starts over from its
        // beginning.
        if (!value) area_.Remove(key);
        else if (!area_.Set(key, *value)) {
          Failed(kFullText);
          return false;
        }
      }
    }
    area_.Remove(kJournalKey);
  }
  // Load passes an empty list just to have the leftover journal replayed.
  if (writes.empty()) return true;
  // A single entry is replaced whole or not at all, so it needs no journal.
  if (writes.size() == 1) {
    const auto& [key, value] = writes.front();
    if (!value) area_.Remove(key);
    else if (!area_.Set(key, *value)) {
      Failed(kFullText);
      return false;
    }
    return true;
  }
  // If the journal does not fit, no entry has been touched yet and the caller can simply give the
  // change up.
  if (!area_.Set(kJournalKey, EncodeJournal(writes))) {
    Failed(kFullText);
    return false;
  }
  // From here the writes are stored: a reload finishes them from the journal.
  for (const auto& [key, value] : writes) {
    if (!value) area_.Remove(key);
    else if (!area_.Set(key, *value)) {
      Failed(kFullText);
      // Still true: the journal holds the complete batch and stays in place for the next Apply or
      // Load. False would make the caller undo in memory what will later be stored.
      return true;
    }
  }
  area_.Remove(kJournalKey);
  return true;
}

// Inside a transaction true means queued, not stored; the outcome is known at the outermost
// Commit. Outside one, the writer check comes right before the storage is touched.
bool BrowserSettings::Write(std::vector<AreaWrite> writes) {
  if (readOnly_) return false;
  if (depth_ > 0) {
    for (auto& w : writes) pending_.push_back(std::move(w));
    return true;
  }
  if (!StillTheWriter() || !Apply(writes)) return false;
  Succeeded();
  return true;
}

void BrowserSettings::Put(std::string_view key, SettingValue v) {
  // Outside a transaction the cache takes the value only once it is stored;
  // inside one, Commit puts the cache back if the whole fails.
  if (Write({{kSettingPrefix + std::string(key), EncodeSetting(v)}}) || depth_ > 0) cache_.Set(key, std::move(v));
}

// In a read-only store Write refuses, so outside a transaction the key stays in the cache. Inside
// one it disappears until Commit puts the saved cache back.
void BrowserSettings::DeleteKey(std::string_view key) {
  if (Write({{kSettingPrefix + std::string(key), std::nullopt}}) || depth_ > 0) cache_.Erase(key);
}

// Removals are queued after any earlier sets of the same transaction, so they win when the batch
// is applied in order. A key found in both the area and the cache is removed twice, which does no
// harm.
void BrowserSettings::DeleteAll() {
  std::vector<AreaWrite> writes;
  for (const std::string& key : area_.Keys(kSettingPrefix)) writes.emplace_back(key, std::nullopt);
  // Keys set in this transaction and not yet in the area go too.
  for (const auto& [key, value] : cache_.values()) writes.emplace_back(kSettingPrefix + key, std::nullopt);
  if (Write(std::move(writes)) || depth_ > 0) cache_.Clear();
}

// Only the outermost call saves the state; nested calls just raise the depth, so there is one
// point to return to.
void BrowserSettings::Begin() {
  if (depth_++ > 0) return;
  savedCache_ = cache_;
  pending_.clear();
  ledger_->Mark();
}

bool BrowserSettings::Commit() {
  if (depth_ == 0) return true;
  // An inner Commit stores nothing. After two Begins the first Commit brings the depth to 1 and
  // returns, and the second writes the queue.
  if (--depth_ > 0) return !readOnly_;
  bool ok = !readOnly_;
  if (ok && !pending_.empty()) ok = StillTheWriter() && Apply(pending_);
  pending_.clear();
  if (ok) {
    ledger_->Forget();
    Succeeded();
  } else {
    // The ledger has to go back together with the cache, or a balance in one would not match the
    // rows in the other.
    cache_ = std::move(*savedCache_);
    ledger_->Undo();
  }
  savedCache_.reset();
  return ok;
}

// Ends all nested levels at once: from depth 3 it goes straight to 0 and to the state saved by the
// outermost Begin. The area needs no undo because the writes were only queued.
void BrowserSettings::Rollback() {
  if (depth_ == 0) return;
  depth_ = 0;
  cache_ = std::move(*savedCache_);
  savedCache_.reset();
  pending_.clear();
  ledger_->Undo();
}

// Stores the values as JSON under a key not yet in use and returns a phrase naming the place, or
// an empty string if the storage refuses.
std::string BrowserSettings::KeepAside(const std::map<std::string, SettingValue, std::less<>>& values) {
  const std::string base = kPrefix + "kept:" + UtcStampForFileName();
  std::string target = base;
  // Two calls within the same stamp do not overwrite each other: the second gets the ending "-2",
  // the third "-3".
  for (int n = 2; area_.Get(target); ++n) target = base + "-" + std::to_string(n);
  if (!area_.Set(target, KeptAsideJson(values, -1))) {
    log_.Warning("settings: could not keep the bad values in the browser's storage (" + std::string(kFullText) + ")");
    return {};
  }
  return "the browser's storage as \"" + target.substr(kPrefix.size()) + "\"";
}

}  // namespace eng::web
