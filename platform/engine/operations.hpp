#pragma once
// Operations reached by name: a button runs the operation named by its
// function type, a message such as "ShowCollectBonus" is sent by name.
// Each behaviour class keeps one table of its named operations:
//
//   const Operations* operations() const override {
//     static const Operations ops = Operations()
//         .Add("Spin", &OrventSlots::SpinButton)
//         .Add("ShowCollectBonus", &OrventSlots::ShowCollectBonus);  // a routine
//     return &ops;
//   }
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine/routine.hpp"

namespace eng {

class Behaviour;

using MessageArg = std::variant<std::monostate, bool, int, float, double, std::string>;

class Operations {
 public:
  struct Entry {
    std::string name;
    std::function<void(Behaviour&, const MessageArg&)> call;       // plain operation
    std::function<Routine(Behaviour&, const MessageArg&)> routine;  // or a routine
  };

  template <typename T>
  Operations& Add(std::string name, void (T::*m)()) {
    entries_.push_back({std::move(name), [m](Behaviour& b, const MessageArg&) { (static_cast<T&>(b).*m)(); }, {}});
    return *this;
  }
  template <typename T>
  Operations& Add(std::string name, Routine (T::*m)()) {
    entries_.push_back({std::move(name), {}, [m](Behaviour& b, const MessageArg&) {
                          return (static_cast<T&>(b).*m)();
                        }});
    return *this;
  }
  // An operation with one argument; the message's argument is converted.
  template <typename T, typename A>
  Operations& Add(std::string name, void (T::*m)(A)) {
    using Arg = std::decay_t<A>;
    entries_.push_back({std::move(name),
                        [m](Behaviour& b, const MessageArg& a) { (static_cast<T&>(b).*m)(Convert<Arg>(a)); },
                        {}});
    return *this;
  }

  const Entry* Find(std::string_view name) const {
    for (const auto& e : entries_)
      if (e.name == name) return &e;
    return nullptr;
  }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  template <typename Arg>
  static Arg Convert(const MessageArg& a) {
    if (auto* v = std::get_if<Arg>(&a)) return *v;
    if constexpr (std::is_arithmetic_v<Arg>) {
      if (auto* v = std::get_if<bool>(&a)) return static_cast<Arg>(*v);
      if (auto* v = std::get_if<int>(&a)) return static_cast<Arg>(*v);
      if (auto* v = std::get_if<float>(&a)) return static_cast<Arg>(*v);
      if (auto* v = std::get_if<double>(&a)) return static_cast<Arg>(*v);
    }
    return Arg{};
  }
  std::vector<Entry> entries_;
};

}  // namespace eng
