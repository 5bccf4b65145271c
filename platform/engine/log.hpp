#pragma once
// The debug log. Game texts are written verbatim, one line per call; sinks
// decide where they go (stderr, a file, or a capture that tests read).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Log {
 public:
  using Sink = std::function<void(std::string_view line)>;

  void Write(std::string_view line);
  // Prefixes "warning: " so the line stands out; the text itself is verbatim.
  void Warning(std::string_view line);
  void Error(std::string_view line);

  // Returns an id usable with RemoveSink.
  int AddSink(Sink sink);
  void RemoveSink(int id);
  void ClearSinks();

  static Sink StderrSink();
  // Appends to the file (created if missing); the sink owns its stream.
  static Sink FileSink(const std::string& path);

 private:
  std::vector<std::pair<int, Sink>> sinks_;
  int nextId_ = 1;
};

// Collects lines for tests.
class LogCapture {
 public:
  explicit LogCapture(Log& log);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(std::string_view line) const;
  bool ContainsSubstring(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  Log& log_;
  int id_;
  std::vector<std::string> lines_;
};

}  // namespace eng
