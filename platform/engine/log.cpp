/*
 * Sends lines to a list of sinks in the order they were added. The capture registers itself as one
 * more sink and stores what it receives until it is destroyed.
 */
#include "platform/engine/log.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace eng {

// A sink must not add or remove sinks from inside its call, since that would invalidate this loop.
void Log::Write(std::string_view line) {
  for (auto& [id, sink] : sinks_) sink(line);
}

void Log::Warning(std::string_view line) { Write(std::string("warning: ") + std::string(line)); }
void Log::Error(std::string_view line) { Write(std::string("error: ") + std::string(line)); }

int Log::AddSink(Sink sink) {
  int id = nextId_++;
  sinks_.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(), [id](auto& s) { return s.first == id; }),
               sinks_.end());
}

void Log::ClearSinks() { sinks_.clear(); }

Log::Sink Log::StderrSink() {
  return [](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  };
}

Log::Sink Log::FileSink(const std::string& path) {
  // Shared because std::function has to be copyable and a stream is not.
  auto out = std::make_shared<std::ofstream>(path, std::ios::app);
  return [out](std::string_view line) {
    // If the file could not be opened, lines are dropped silently.
    if (*out) {
      *out << line << '\n';
      out->flush();
    }
  };
}

LogCapture::LogCapture(Log& log) : log_(log) {
  id_ = log_.AddSink([this](std::string_view line) { lines_.emplace_back(line); });
}

// The sink holds a pointer to this object, so it must go first; the log must outlive the capture.
LogCapture::~LogCapture() { log_.RemoveSink(id_); }

bool LogCapture::Contains(std::string_view line) const {
  return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

bool LogCapture::ContainsSubstring(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace eng
