/*
 * Turns JSON into typed values and back, driven by tables of named fields. Reading happens in two
 * stages: a codec checks the JSON at once and reports a fault against its field, then returns a
 * function that later sets the value on a target. FieldTable::Read joins the functions of a
 * record's fields into one, so a target is touched only after the whole record has been checked.
 * FieldTable::Write goes the other way and leaves out optional fields that equal their default.
 * The helpers in fields_detail do the number, enum and reference parsing that the codecs share.
 */
#include "platform/engine/fields.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/numeric.hpp"

namespace eng {

nlohmann::ordered_json FloatJson(float v) {
  if (!std::isfinite(v)) return nullptr;
  // The size limit also keeps the cast to an integer in range; larger whole numbers take the
  // decimal route below.
  if (v == std::trunc(v) && std::fabs(v) < 1e9f) return static_cast<int64_t>(v);  // 5, not 5.0
  char buf[32];
  // Converting the float straight to double would expose its rounding: 0.1f would be written as
  // 0.10000000149011612. Going through the shortest text gives 0.1. to_chars writes no terminator,
  // so one is added for strtod, and the buffer has ample room for it.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  *r.ptr = 0;
  // The shortest text that reads back to this float, kept as that decimal.
  return std::strtod(buf, nullptr);
}

namespace fields_detail {

void FailEnum(const JsonField& f, const EnumNameList& names) {
  std::string list;
  for (const auto& [name, v] : names) list += fmt::format("{}\"{}\" ({})", list.empty() ? "" : ", ", name, v);
  f.Fail("one of " + list);
}

// Accepts a listed name or its integer value. With Left = 0 and Center = 1, both "Center" and 1
// give 1, while 2, 1.0 and the text "1" fail. The function has no return after FailEnum, so it
// relies on Fail throwing.
int ReadEnum(const JsonField& f, const EnumNameList& names) {
  const auto& j = f.Json();
  for (const auto& [name, v] : names) {
    if (j.is_string() && j.get_ref<const std::string&>() == name) return v;
    if (j.is_number_integer() && j.get<long long>() == v) return v;
  }
  FailEnum(f, names);
}

// When several names share a value, the first in the list is written; a value without a name
// becomes its decimal digits.
std::string EnumName(const EnumNameList& names, int v) {
  for (const auto& [name, value] : names)
    if (value == v) return name;
  return std::to_string(v);
}

float ReadFloat(const JsonField& f, const FieldOptions& o) {
  return f.Float(static_cast<float>(o.lo), static_cast<float>(o.hi));
}

std::vector<float> ReadFloats(const JsonField& f, size_t n, double lo, double hi, const char* what) {
  const auto& j = f.Json();
  if (!j.is_array() || j.size() != n) f.Fail(what);
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) {
    const auto& e = j[i];
    // Anything that isn't a number becomes NaN, so the one finite check below rejects it too. The
    // bounds are compared as doubles, before narrowing to float.
    const double d = e.is_number() ? e.get<double>() : NAN;
    if (!std::isfinite(d) || d < lo || d > hi) f.Fail(what);
    out[i] = static_cast<float>(d);
  }
  return out;
}

nlohmann::ordered_json FloatsJson(std::initializer_list<float> v) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (float f : v) out.push_back(FloatJson(f));
  return out;
}

// Splits at the last colon: "Root/Door:Lamp" gives the path "Root/Door" and the type name "Lamp".
// Without a colon typeName keeps what the caller put there, and ":Lamp" fails because its path is
// empty.
std::string RefPath(const JsonField& f, std::string& typeName) {
  if (!f.Json().is_string()) f.Fail("the path of an object in the scene");
  std::string path = f.String();
  if (const auto colon = path.rfind(':'); colon != std::string::npos) {
    typeName = path.substr(colon + 1);
    path.resize(colon);
  }
  if (path.empty()) f.Fail("the path of an object in the scene");
  return path;
}

}  // namespace fields_detail

using fields_detail::Set;

ApplyTo<int> Codec<int>::Read(const JsonField& f, FieldParser&, const FieldOptions& o) {
  return Set(f.Int(TruncSat<int>(o.lo), TruncSat<int>(o.hi)));
}

ApplyTo<uint32_t> Codec<uint32_t>::Read(const JsonField& f, FieldParser&, const FieldOptions&) {
  const double d = f.Json().is_number() ? f.Json().get<double>() : NAN;
  // Written as a negated range test so that NaN, which fails every comparison, is rejected here. A
  // whole number in decimal form, such as 5.0, passes.
  if (!(d >= 0 && d <= 4294967295.0) || d != std::floor(d)) f.Fail("an integer from 0 to 4294967295");
  return Set(static_cast<uint32_t>(d));
}

ApplyTo<uint64_t> Codec<uint64_t>::Read(const JsonField& f, FieldParser&, const FieldOptions&) {
  const double d = f.Json().is_number() ? f.Json().get<double>() : NAN;
  // The upper limit is 2^53, up to which a double represents every integer exactly.
  if (!(d >= 0 && d <= 9007199254740992.0) || d != std::floor(d)) f.Fail("an integer from 0 to 9007199254740992");
  return Set(static_cast<uint64_t>(d));
}

ApplyTo<double> Codec<double>::Read(const JsonField& f, FieldParser&, const FieldOptions& o) {
  const double d = f.Json().is_number() ? f.Json().get<double>() : NAN;
  if (!std::isfinite(d) || d < o.lo || d > o.hi)
    f.Fail(fmt::format("a number from {} to {}", FormatNumber(o.lo), FormatNumber(o.hi)));
  return Set(d);
}

ApplyTo<Vec2> Codec<Vec2>::Read(const JsonField& f, FieldParser&, const FieldOptions& o) {
  const auto v = fields_detail::ReadFloats(f, 2, o.lo, o.hi, "[x, y]");
  return Set(Vec2{v[0], v[1]});
}

ApplyTo<Vec3> Codec<Vec3>::Read(const JsonField& f, FieldParser&, const FieldOptions& o) {
  const auto v = fields_detail::ReadFloats(f, 3, o.lo, o.hi, "[x, y, z]");
  return Set(Vec3{v[0], v[1], v[2]});
}

// The range is fixed at 0 to 1 for each channel; the field's own options are ignored.
ApplyTo<Color> Codec<Color>::Read(const JsonField& f, FieldParser&, const FieldOptions&) {
  const auto v = fields_detail::ReadFloats(f, 4, 0, 1, "[r, g, b, a] each from 0 to 1");
  return Set(Color{v[0], v[1], v[2], v[3]});
}

ApplyTo<Rect> Codec<Rect>::Read(const JsonField& f, FieldParser&, const FieldOptions& o) {
  const auto v = fields_detail::ReadFloats(f, 4, o.lo, o.hi, "[x, y, width, height]");
  return Set(Rect{v[0], v[1], v[2], v[3]});
}

// The name goes to the parser while reading, but the pointer is looked up only when the value is
// applied, through the builder. The returned function keeps its own copy of the name. JSON null is
// valid and gives a null pointer.
ApplyTo<const Template*> Codec<const Template*>::Read(const JsonField& f, FieldParser& p, const FieldOptions&) {
  if (f.Json().is_null()) return Set<const Template*>(nullptr);
  std::string name = f.String();
  if (name.empty()) f.Fail("the name of a template");
  p.RequireTemplate(f, name);
  return [name](const Template*& dst, const FieldBuilder& b) { dst = b.FindTemplate(name); };
}

nlohmann::ordered_json Codec<const Template*>::Write(const Template* const& v, const FieldWriter&) {
  if (!v) return nullptr;
  return v->name;
}

// --- the table -------------------------------------------------------------------------

const FieldTable::Field* FieldTable::Find(std::string_view name) const {
  for (const Field& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

// The returned function holds pointers to this table's fields for computed defaults, so the table
// must outlive it and its field list must not change meanwhile.
Apply FieldTable::Read(const JsonField& obj, FieldParser& p, std::initializer_list<std::string_view> reserved) const {
  std::vector<Apply> appliers;
  std::vector<const Field*> computed;
  const nlohmann::json& j = obj.Json();
  // A bare text stands for an object with just the shorthand field, so that field reads obj
  // itself. Any other required field makes the short form invalid.
  if (j.is_string() && !shorthand_.empty()) {
    for (const Field& f : fields_) {
      if (f.name == shorthand_)
        appliers.push_back(f.read(obj, p));
      else if (f.required)
        obj.Fail(fmt::format("an object with a field \"{}\"", f.name));
      else if (f.computeDefault)
        computed.push_back(&f);
    }
  } else {
    if (!j.is_object()) obj.Fail(shorthand_.empty() ? "an object" : "an object or a text");
    // Known fields are read in table order (so a fault in one comes before an
    // unknown key and before what a later field names); then a missing
    // field, then an unknown one.
    std::vector<std::pair<size_t, Apply>> read;
    read.reserve(j.size());
    size_t matched = 0;
    for (size_t i = 0; i < fields_.size(); ++i) {
      const Field& f = fields_[i];
      const auto it = j.find(f.name);
      if (it == j.end()) {
        if (f.required) (void)obj[f.name];  // names the missing field
        if (f.computeDefault) computed.push_back(&f);
        continue;
      }
      ++matched;
      try {
        // Read with a short path (no text to build for every value); a
        // fault is read again with the field's whole path for its message.
        read.emplace_back(i, f.read(JsonField(*it, obj.File(), std::string()), p));
      } catch (const ContentError&) {
        (void)f.read(JsonField(*it, obj.File(), obj.Path().empty() ? f.name : obj.Path() + "." + f.name), p);
        // Reached only if the second read finds no fault; normally that read throws first, with
        // the full path in its message.
        throw;
      }
    }
    for (std::string_view r : reserved) matched += j.contains(r) ? 1 : 0;
    // Equal counts mean there is no unknown key, so the slower search is skipped. Two fields and
    // one reserved key in an object of three keys give 3 == 3.
    if (matched != j.size())
      for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = index_.count(it.key()) > 0;
        for (std::string_view r : reserved) known = known || r == it.key();
        if (!known) obj[it.key()].Reject("unknown field");
      }
    // Checks look at the JSON object, not at a built value, and run once the fields have been read
    // one by one. The shorthand form doesn't reach them.
    for (const auto& check : checks_) check(obj);
    // Set in table order, as the class declares them.
    std::sort(read.begin(), read.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    appliers.reserve(read.size());
    for (auto& [i, a] : read) appliers.push_back(std::move(a));
  }
  if (appliers.size() == 1 && computed.empty()) return std::move(appliers[0]);
  // Computed defaults run last because they may depend on fields that the appliers have just set.
  return [appliers = std::move(appliers), computed = std::move(computed)](void* t, const FieldBuilder& b) {
    for (const Apply& a : appliers) a(t, b);
    for (const Field* f : computed) f->computeDefault(t);
  };
}

nlohmann::ordered_json FieldTable::Write(const void* obj, const FieldWriter& w) const {
  const void* d = defaults_ ? defaults_() : nullptr;
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const Field& f : fields_) {
    nlohmann::ordered_json v = f.write(obj, w);
    if (v.is_null()) continue;  // a reference outside what is written
    // A computed default is worked out from the object being written, mirroring Read; otherwise
    // the value comes from the default instance. With neither, the default is JSON null, which no
    // value reaching this point equals, so the field is written.
    const nlohmann::ordered_json def =
        f.computeDefault ? f.writeComputedDefault(obj, w) : (d ? f.write(d, w) : nlohmann::ordered_json());
    if (v != def || f.required) out[f.name] = std::move(v);
  }
  // Collapses to the bare text that Read accepts, but only if no other field was written. A
  // required field is written even at its default, so it keeps the object form.
  if (!shorthand_.empty() && out.size() == 1 && out.contains(shorthand_) && out[shorthand_].is_string())
    return out[shorthand_];
  return out;
}

}  // namespace eng
