#pragma once
// Configurable fields as data. Each component, behaviour and configuration
// record declares its fields once, in a small table:
//
//   template <> const eng::FieldTable& eng::FieldsOf<SpriteRenderer>() {
//     static const Fields<SpriteRenderer> t = Fields<SpriteRenderer>()
//         .Add("sprite", &SpriteRenderer::sprite)
//         .Add("sortingOrder", &SpriteRenderer::sortingOrder);
//     return t;
//   }
//
// The scene loader reads a field's JSON value through its table into an
// applier (no object touched yet), checks ranges and references, and writes
// a running object back (only the fields that differ from a default-made
// instance). Values: numbers, bools, texts, enumerations by name, [x, y],
// [x, y, z], [r, g, b, a], records (objects of their own fields), lists,
// references to scene objects by path ("ButtonsMenu/Spin Button", or
// "SlotCamera:OrventSlots" for a component of a named type) and templates by
// name.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/json_content.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/object.hpp"

namespace eng {

struct Template;
class Behaviour;

// --- the contexts a field is read, built and written in ----------------------------

// While a file is read: references are checked against the file's own objects.
class FieldParser {
 public:
  virtual ~FieldParser() = default;
  // The object a path names (an index the builder understands); throws a
  // ContentError naming `f` when there is none or more than one.
  virtual int ResolveObject(const JsonField& f, std::string_view path) = 0;
  // The component of that object a reference names: of the registered type
  // `typeName` when given, else the first that `isA` accepts. Throws naming `f`.
  virtual int ResolveComponent(const JsonField& f, int object, std::string_view typeName,
                               const std::function<bool(const Component&)>& isA) = 0;
  // A default-made instance of that component's type (to ask for its operations).
  virtual const Component& Prototype(int object, int component) const = 0;
  // Throws naming `f` when no template of that name can be had.
  virtual void RequireTemplate(const JsonField& f, const std::string& name) = 0;
};

// While the objects are made: references turn into the objects just built.
class FieldBuilder {
 public:
  virtual ~FieldBuilder() = default;
  virtual GameObject* Object(int object) const = 0;
  virtual Component* ComponentOf(int object, int component) const = 0;
  virtual const Template* FindTemplate(std::string_view name) const = 0;
};

// While a running scene is written back.
class FieldWriter {
 public:
  virtual ~FieldWriter() = default;
  // The path of an object of the written tree, or nothing when it is outside it.
  virtual std::optional<std::string> PathOf(const GameObject& go) const = 0;
  // The registered type name of a component ("" when not registered).
  virtual std::string TypeNameOf(const Component& c) const = 0;
};

// Sets a read field on its target (a pointer to the record or component).
using Apply = std::function<void(void* target, const FieldBuilder& b)>;
template <typename V>
using ApplyTo = std::function<void(V& value, const FieldBuilder& b)>;

struct FieldOptions {
  double lo = -1e6;
  double hi = 1e6;
  bool required = false;
};
inline FieldOptions Range(double lo, double hi) { return {lo, hi, false}; }
inline FieldOptions Required(FieldOptions o = {}) {
  o.required = true;
  return o;
}

// A number written back in its shortest form that reads back to the same float.
nlohmann::ordered_json FloatJson(float v);

// --- the table ------------------------------------------------------------------------

class FieldTable {
 public:
  struct Field {
    std::string name;
    bool required = false;
    std::function<Apply(const JsonField&, FieldParser&)> read;
    std::function<nlohmann::ordered_json(const void*, const FieldWriter&)> write;
    // When set, an absent field takes a value computed from the others.
    std::function<void(void*)> computeDefault;
    std::function<nlohmann::ordered_json(const void*, const FieldWriter&)> writeComputedDefault;
  };

  // Reads an object of these fields. Declared fields are read first, in
  // table order, then any other key is an error (`reserved` keys excepted).
  Apply Read(const JsonField& obj, FieldParser& p, std::initializer_list<std::string_view> reserved = {}) const;
  // The fields that differ from a default-made instance.
  nlohmann::ordered_json Write(const void* obj, const FieldWriter& w) const;
  const Field* Find(std::string_view name) const;
  const std::vector<Field>& fields() const { return fields_; }
  // A default-made instance of the type (what unwritten fields hold).
  const void* defaults() const { return defaults_ ? defaults_() : nullptr; }

 protected:
  void IndexLast() { index_[fields_.back().name] = fields_.size() - 1; }
  std::vector<Field> fields_;
  std::unordered_map<std::string, size_t> index_;  // field name -> position in fields_
  std::vector<std::function<void(const JsonField&)>> checks_;
  std::string shorthand_;  // a text value stands for this one field
  std::function<const void*()> defaults_;
};

// The table of a type; defined (as an explicit specialisation) beside the type.
template <typename T>
const FieldTable& FieldsOf();

// Names of an enumeration's values; defined beside the enumeration.
using EnumNameList = std::vector<std::pair<std::string, int>>;
template <typename E>
const EnumNameList& EnumNames();

// --- value codecs ------------------------------------------------------------------------

namespace fields_detail {

[[noreturn]] void FailEnum(const JsonField& f, const EnumNameList& names);
int ReadEnum(const JsonField& f, const EnumNameList& names);
std::string EnumName(const EnumNameList& names, int v);
template <typename V>
ApplyTo<V> Set(V v) {
  return [v = std::move(v)](V& dst, const FieldBuilder&) { dst = v; };
}
float ReadFloat(const JsonField& f, const FieldOptions& o);
std::vector<float> ReadFloats(const JsonField& f, size_t n, double lo, double hi, const char* what);
nlohmann::ordered_json FloatsJson(std::initializer_list<float> v);
std::string RefPath(const JsonField& f, std::string& typeName);

}  // namespace fields_detail

// The primary codec reads records (types with a field table) and enumerations.
template <typename V, typename = void>
struct Codec {
  static ApplyTo<V> Read(const JsonField& f, FieldParser& p, const FieldOptions&) {
    if constexpr (std::is_enum_v<V>) {
      return fields_detail::Set(static_cast<V>(fields_detail::ReadEnum(f, EnumNames<V>())));
    } else {
      Apply a = FieldsOf<V>().Read(f, p);
      return [a = std::move(a)](V& dst, const FieldBuilder& b) { a(&dst, b); };
    }
  }
  static nlohmann::ordered_json Write(const V& v, const FieldWriter& w) {
    if constexpr (std::is_enum_v<V>) {
      return fields_detail::EnumName(EnumNames<V>(), static_cast<int>(v));
    } else {
      return FieldsOf<V>().Write(&v, w);
    }
  }
};

template <>
struct Codec<int> {
  static ApplyTo<int> Read(const JsonField& f, FieldParser&, const FieldOptions& o);
  static nlohmann::ordered_json Write(const int& v, const FieldWriter&) { return v; }
};
template <>
struct Codec<uint32_t> {
  static ApplyTo<uint32_t> Read(const JsonField& f, FieldParser&, const FieldOptions& o);
  static nlohmann::ordered_json Write(const uint32_t& v, const FieldWriter&) { return v; }
};
template <>
struct Codec<uint64_t> {
  static ApplyTo<uint64_t> Read(const JsonField& f, FieldParser&, const FieldOptions& o);
  static nlohmann::ordered_json Write(const uint64_t& v, const FieldWriter&) { return v; }
};
template <>
struct Codec<float> {
  static ApplyTo<float> Read(const JsonField& f, FieldParser&, const FieldOptions& o) {
    return fields_detail::Set(fields_detail::ReadFloat(f, o));
  }
  static nlohmann::ordered_json Write(const float& v, const FieldWriter&) { return FloatJson(v); }
};
template <>
struct Codec<double> {
  static ApplyTo<double> Read(const JsonField& f, FieldParser&, const FieldOptions& o);
  static nlohmann::ordered_json Write(const double& v, const FieldWriter&) { return v; }
};
template <>
struct Codec<bool> {
  static ApplyTo<bool> Read(const JsonField& f, FieldParser&, const FieldOptions&) {
    return fields_detail::Set(f.Bool());
  }
  static nlohmann::ordered_json Write(const bool& v, const FieldWriter&) { return v; }
};
template <>
struct Codec<std::string> {
  static ApplyTo<std::string> Read(const JsonField& f, FieldParser&, const FieldOptions&) {
    return fields_detail::Set(f.String());
  }
  static nlohmann::ordered_json Write(const std::string& v, const FieldWriter&) { return v; }
};
template <>
struct Codec<Vec2> {
  static ApplyTo<Vec2> Read(const JsonField& f, FieldParser&, const FieldOptions& o);
  static nlohmann::ordered_json Write(const Vec2& v, const FieldWriter&) { return fields_detail::FloatsJson({v.x, v.y}); }
};
template <>
struct Codec<Vec3> {
  static ApplyTo<Vec3> Read(const JsonField& f, FieldParser&, const FieldOptions& o);
  static nlohmann::ordered_json Write(const Vec3& v, const FieldWriter&) {
    return fields_detail::FloatsJson({v.x, v.y, v.z});
  }
};
template <>
struct Codec<Color> {
  static ApplyTo<Color> Read(const JsonField& f, FieldParser&, const FieldOptions& o);
  static nlohmann::ordered_json Write(const Color& v, const FieldWriter&) {
    return fields_detail::FloatsJson({v.r, v.g, v.b, v.a});
  }
};
template <>
struct Codec<Rect> {
  static ApplyTo<Rect> Read(const JsonField& f, FieldParser&, const FieldOptions& o);
  static nlohmann::ordered_json Write(const Rect& v, const FieldWriter&) {
    return fields_detail::FloatsJson({v.x, v.y, v.width, v.height});
  }
};

template <typename E>
struct Codec<std::vector<E>> {
  static ApplyTo<std::vector<E>> Read(const JsonField& f, FieldParser& p, const FieldOptions& o) {
    std::vector<ApplyTo<E>> items;
    items.reserve(f.Size());
    for (size_t i = 0; i < f.Size(); ++i) items.push_back(Codec<E>::Read(f.At(i), p, o));
    return [items = std::move(items)](std::vector<E>& dst, const FieldBuilder& b) {
      dst.clear();
      dst.resize(items.size());
      for (size_t i = 0; i < items.size(); ++i) items[i](dst[i], b);
    };
  }
  static nlohmann::ordered_json Write(const std::vector<E>& v, const FieldWriter& w) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const E& e : v) out.push_back(Codec<E>::Write(e, w));
    return out;
  }
};

template <typename E, size_t N>
struct Codec<std::array<E, N>> {
  static ApplyTo<std::array<E, N>> Read(const JsonField& f, FieldParser& p, const FieldOptions& o) {
    if (!f.Json().is_array() || f.Json().size() != N) f.Fail("a list of " + std::to_string(N));
    std::vector<ApplyTo<E>> items;
    for (size_t i = 0; i < N; ++i) items.push_back(Codec<E>::Read(f.At(i), p, o));
    return [items = std::move(items)](std::array<E, N>& dst, const FieldBuilder& b) {
      for (size_t i = 0; i < N; ++i) {
        dst[i] = E{};
        items[i](dst[i], b);
      }
    };
  }
  static nlohmann::ordered_json Write(const std::array<E, N>& v, const FieldWriter& w) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const E& e : v) out.push_back(Codec<E>::Write(e, w));
    return out;
  }
};

// A reference: "path/to/object", or "path:Type" for a component of a
// registered type; a component reference without a type names the first
// component of the field's type on that object.
template <typename T>
struct Codec<Ref<T>> {
  static ApplyTo<Ref<T>> Read(const JsonField& f, FieldParser& p, const FieldOptions&) {
    if (f.Json().is_null()) return fields_detail::Set(Ref<T>{});
    std::string typeName;
    const std::string path = fields_detail::RefPath(f, typeName);
    const int object = p.ResolveObject(f, path);
    if constexpr (std::is_same_v<T, GameObject>) {
      if (!typeName.empty()) f.Fail("the path of an object (no component type)");
      return [object](Ref<T>& dst, const FieldBuilder& b) { dst = b.Object(object); };
    } else {
      const int component = p.ResolveComponent(
          f, object, typeName, [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
      return [object, component](Ref<T>& dst, const FieldBuilder& b) {
        dst = dynamic_cast<T*>(b.ComponentOf(object, component));
      };
    }
  }
  static nlohmann::ordered_json Write(const Ref<T>& v, const FieldWriter& w) {
    const T* target = v.get();
    if (!target) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
      auto path = w.PathOf(*target);
      return path ? nlohmann::ordered_json(*path) : nlohmann::ordered_json(nullptr);
    } else {
      auto path = w.PathOf(target->gameObject());
      if (!path) return nullptr;
      // Only the first component of its kind goes without the type's name.
      if (target->gameObject().template GetComponent<T>() == target) return *path;
      return *path + ":" + w.TypeNameOf(*target);
    }
  }
};

// A template by name (assets/templates/<name>.json, or one the game registered).
template <>
struct Codec<const Template*> {
  static ApplyTo<const Template*> Read(const JsonField& f, FieldParser& p, const FieldOptions&);
  static nlohmann::ordered_json Write(const Template* const& v, const FieldWriter&);
};

// --- declaring a table -------------------------------------------------------------------

template <typename T>
class Fields : public FieldTable {
 public:
  Fields() {
    defaults_ = [] {
      static const T d{};
      return static_cast<const void*>(&d);
    };
  }

  // A member field.
  template <typename V, typename B, typename = std::enable_if_t<std::is_base_of_v<B, T>>>
  Fields&& Add(std::string name, V B::*member, FieldOptions o = {}) && {
    Field f;
    f.name = std::move(name);
    f.required = o.required;
    f.read = [member, o](const JsonField& j, FieldParser& p) -> Apply {
      ApplyTo<V> a = Codec<V>::Read(j, p, o);
      return [member, a = std::move(a)](void* t, const FieldBuilder& b) {
        a(static_cast<B&>(*static_cast<T*>(t)).*member, b);
      };
    };
    f.write = [member](const void* t, const FieldWriter& w) {
      return Codec<V>::Write(static_cast<const B&>(*static_cast<const T*>(t)).*member, w);
    };
    fields_.push_back(std::move(f));
    IndexLast();
    last_ = [member](void* t) -> void* { return &(static_cast<B&>(*static_cast<T*>(t)).*member); };
    return std::move(*this);
  }

  // A field reached through the type's own operations.
  template <typename V>
  Fields&& Add(std::string name, std::function<V(const T&)> get, std::function<void(T&, V)> set,
               FieldOptions o = {}) && {
    Field f;
    f.name = std::move(name);
    f.required = o.required;
    f.read = [set, o](const JsonField& j, FieldParser& p) -> Apply {
      ApplyTo<V> a = Codec<V>::Read(j, p, o);
      return [set, a = std::move(a)](void* t, const FieldBuilder& b) {
        V v{};
        a(v, b);
        set(*static_cast<T*>(t), std::move(v));
      };
    };
    f.write = [get](const void* t, const FieldWriter& w) { return Codec<V>::Write(get(*static_cast<const T*>(t)), w); };
    fields_.push_back(std::move(f));
    IndexLast();
    last_ = nullptr;
    return std::move(*this);
  }

  // The last member field, when absent, is computed from the others.
  template <typename V>
  Fields&& DefaultFrom(V (*compute)(const T&)) && {
    Field& f = fields_.back();
    f.computeDefault = [compute, at = last_](void* t) {
      *static_cast<V*>(at(t)) = compute(*static_cast<const T*>(t));
    };
    f.writeComputedDefault = [compute](const void* t, const FieldWriter& w) {
      return Codec<V>::Write(compute(*static_cast<const T*>(t)), w);
    };
    return std::move(*this);
  }

  // A rule across fields, run on the object's JSON once its fields have read.
  Fields&& Check(std::function<void(const JsonField&)> check) && {
    checks_.push_back(std::move(check));
    return std::move(*this);
  }

  // A plain text stands for an object holding only this field ("btn_spin"
  // for {"name": "btn_spin"}); written that way when it is the only one set.
  Fields&& Shorthand(std::string field) && {
    shorthand_ = std::move(field);
    return std::move(*this);
  }

 private:
  std::function<void*(void*)> last_;
};

}  // namespace eng
