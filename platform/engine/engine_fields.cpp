// The configurable fields of the engine's components and of the values
// they hold, and their registration under the names scene files use.
#include "platform/engine/engine_fields.hpp"

#include "platform/engine/animation.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/behaviour.hpp"
#include "platform/engine/behaviours/behaviour_fields.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/physics.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/scene_file.hpp"
#include "platform/engine/ui_components.hpp"

namespace eng {

// --- enumerations ------------------------------------------------------------------

template <>
const EnumNameList& EnumNames<TextAnchor>() {
  // The table is built on the first call and kept for the rest of the run, so the returned
  // reference stays valid. The numbers go by row, then column: row times three plus column, which
  // makes "LowerCenter" 2 * 3 + 1 = 7. They are plain integers that the compiler does not compare
  // with the enumerators, so a change to TextAnchor has to be repeated here by hand.
  static const EnumNameList n = {{"UpperLeft", 0},  {"UpperCenter", 1},  {"UpperRight", 2},
                                 {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
                                 {"LowerLeft", 6},  {"LowerCenter", 7},  {"LowerRight", 8}};
  return n;
}
template <>
const EnumNameList& EnumNames<TextAlignment>() {
  static const EnumNameList n = {{"Left", 0}, {"Center", 1}, {"Right", 2}};
  return n;
}
template <>
const EnumNameList& EnumNames<FontStyle>() {
  // The styles combine as bits: Bold is 1, Italic is 2, and 1 | 2 gives 3 for "BoldAndItalic".
  // Keep that relation if the numbers are ever changed.
  static const EnumNameList n = {{"Normal", 0}, {"Bold", 1}, {"Italic", 2}, {"BoldAndItalic", 3}};
  return n;
}
template <>
const EnumNameList& EnumNames<WrapMode>() {
  // The strings are what a scene author types for wrapMode in an animation clip, so renaming one
  // makes scenes that use the old name unreadable, even though the C++ code still compiles.
  static const EnumNameList n = {{"Once", 0}, {"Loop", 1}, {"ClampForever", 2}};
  return n;
}
template <>
const EnumNameList& EnumNames<Keyframe::Interp>() {
  static const EnumNameList n = {{"Linear", 0}, {"Smooth", 1}, {"Constant", 2}};
  return n;
}
template <>
const EnumNameList& EnumNames<Image::Type>() {
  static const EnumNameList n = {{"Simple", 0}, {"Filled", 1}};
  return n;
}
template <>
const EnumNameList& EnumNames<Image::FillMethod>() {
  static const EnumNameList n = {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}};
  return n;
}
template <>
const EnumNameList& EnumNames<Button::Transition>() {
  static const EnumNameList n = {{"None", 0}, {"ColorTint", 1}, {"SpriteSwap", 2}};
  return n;
}
template <>
const EnumNameList& EnumNames<AudioRolloffMode>() {
  static const EnumNameList n = {{"Logarithmic", 0}, {"Linear", 1}, {"Custom", 2}};
  return n;
}
template <>
const EnumNameList& EnumNames<TransparencySortMode>() {
  static const EnumNameList n = {{"Default", 0}, {"Perspective", 1}, {"Orthographic", 2}};
  return n;
}

// --- values --------------------------------------------------------------------------

template <>
const FieldTable& FieldsOf<Texture>() {
  // Each entry ties a key to a member pointer, so the same table can get a value out of a texture
  // and put one in. The key is a separate string: renaming the member leaves the scene format
  // alone, while renaming the key changes it. Shorthand refers to a field by its key and so has to
  // follow any change to "name".
  static const auto t = Fields<Texture>()
                            .Add("name", &Texture::name)
                            .Add("width", &Texture::width, Range(0, 65536))
                            .Add("height", &Texture::height, Range(0, 65536))
                            .Shorthand("name");
  return t;
}

template <>
const FieldTable& FieldsOf<Sprite>() {
  // The size may be zero but not negative, while the pivot and uv carry no limits here. The
  // texture is a value with a table of its own, defined above.
  static const auto t = Fields<Sprite>()
                            .Add("name", &Sprite::name)
                            .Add("size", &Sprite::size, Range(0, 1e6))
                            .Add("pivot", &Sprite::pivot)
                            .Add("texture", &Sprite::texture)
                            .Add("uv", &Sprite::uv)
                            .Shorthand("name");
  return t;
}

template <>
const FieldTable& FieldsOf<Material>() {
  static const auto t = Fields<Material>()
                            .Add("name", &Material::name)
                            .Add("color", &Material::color)
                            .Add("mainTexture", &Material::mainTexture)
                            .Add("shader", &Material::shader);
  return t;
}

template <>
const FieldTable& FieldsOf<AudioClip>() {
  // A clip may be zero seconds long, but channels and frequency both start at 1. A count of zero
  // for either would describe no sound at all and would leave a samples-to-seconds conversion
  // dividing by zero.
  static const auto t = Fields<AudioClip>()
                            .Add("name", &AudioClip::name)
                            .Add("length", &AudioClip::length, Range(0, 3600))
                            .Add("channels", &AudioClip::channels, Range(1, 8))
                            .Add("frequency", &AudioClip::frequency, Range(1, 384000))
                            .Shorthand("name");
  return t;
}

template <>
const FieldTable& FieldsOf<Keyframe>() {
  // The interpolation is stored per key, so one curve can mix modes, for example a smooth key
  // followed by a constant one. Time has no range here: neither a negative time nor an order
  // between keys is checked by this table.
  static const auto t = Fields<Keyframe>()
                            .Add("time", &Keyframe::time)
                            .Add("value", &Keyframe::value)
                            .Add("inTangent", &Keyframe::inTangent)
                            .Add("outTangent", &Keyframe::outTangent)
                            .Add("interp", &Keyframe::interp);
  return t;
}

template <>
const FieldTable& FieldsOf<Vec3Curves>() {
  // The three axes are separate curves, so each can have its own keys at its own times; a clip can
  // animate y and leave x and z without keys.
  static const auto t =
      Fields<Vec3Curves>().Add("x", &Vec3Curves::x).Add("y", &Vec3Curves::y).Add("z", &Vec3Curves::z);
  return t;
}

template <>
const FieldTable& FieldsOf<SpriteKey>() {
  static const auto t = Fields<SpriteKey>().Add("time", &SpriteKey::time).Add("sprite", &SpriteKey::sprite);
  return t;
}

template <>
const FieldTable& FieldsOf<AnimationClip>() {
  // One clip gathers independent tracks for position, scale, rotation, alpha and sprites over a
  // shared length and wrap mode. This table is also what the "clips" of Animation and the "states"
  // of Animator are made of, so a key added here becomes available in both.
  static const auto t = Fields<AnimationClip>()
                            .Add("name", &AnimationClip::name)
                            .Add("length", &AnimationClip::length, Range(0, 3600))
                            .Add("wrapMode", &AnimationClip::wrapMode)
                            .Add("localPosition", &AnimationClip::localPosition)
                            .Add("localScale", &AnimationClip::localScale)
                            .Add("localEulerAngles", &AnimationClip::localEulerAngles)
                            .Add("alpha", &AnimationClip::alpha)
                            .Add("alphaIncludesChildren", &AnimationClip::alphaIncludesChildren)
                            .Add("sprites", &AnimationClip::sprites);
  return t;
}

template <>
const FieldTable& FieldsOf<ParticleSystem::Burst>() {
  // The time may be anything from 0 to 3600 whatever the duration of the particle system is: the
  // two values live in different tables and are not compared here.
  static const auto t = Fields<ParticleSystem::Burst>()
                            .Add("time", &ParticleSystem::Burst::time, Range(0, 3600))
                            .Add("count", &ParticleSystem::Burst::count, Range(0, 100000));
  return t;
}

template <>
const FieldTable& FieldsOf<ParticleSystem::EmissionModule>() {
  using M = ParticleSystem::EmissionModule;
  // The module has its own table because it is a nested object in the scene, under the "emission"
  // key of ParticleSystem. A steady rate and a list of bursts can be given together.
  static const auto t = Fields<M>()
                            .Add("enabled", &M::enabled)
                            .Add("rateOverTime", &M::rateOverTime, Range(0, 100000))
                            .Add("bursts", &M::bursts);
  return t;
}

template <>
const FieldTable& FieldsOf<Dropdown::OptionData>() {
  using O = Dropdown::OptionData;
  static const auto t = Fields<O>().Add("text", &O::text).Add("image", &O::image);
  return t;
}

// An operation call names its target behaviour and one of its operations.
template <>
struct Codec<OperationCall> {
  // Reading happens in two stages. This part checks the JSON and turns the target into an object
  // number and a component number; the function it returns runs later, when a FieldBuilder can
  // supply the real component. Mistakes in the scene are therefore found before anything is
  // assigned to dst.
  static ApplyTo<OperationCall> Read(const JsonField& f, FieldParser& p, const FieldOptions& o) {
    if (!f.Json().is_object()) f.Fail("{\"target\": path, \"operation\": name}");
    // A key other than the two known ones is rejected instead of ignored, so a slip such as
    // "operaton" is reported under its own name and not just as a missing operation.
    for (auto it = f.Json().begin(); it != f.Json().end(); ++it)
      if (it.key() != "target" && it.key() != "operation") f[it.key()].Reject("unknown field");
    const JsonField target = f["target"];
    std::string typeName;
    // The reference text can carry a component type after the object path, in the form
    // "Panel/Menu:Type" that Write produces. RefPath returns the path and hands the type back
    // through typeName, which then helps to pick the component.
    const std::string path = fields_detail::RefPath(target, typeName);
    const int object = p.ResolveObject(target, path);
    // The predicate narrows the candidates to behaviours, because operations() belongs to
    // Behaviour. Without it a reference to an object that also carries, say, an Image could settle
    // on a component that has no operations.
    const int component = p.ResolveComponent(
        target, object, typeName, [](const Component& c) { return dynamic_cast<const Behaviour*>(&c) != nullptr; });
    const JsonField opField = f["operation"];
    const std::string op = opField.String();
    // The real target need not exist yet, so the operation name is checked against the prototype
    // of the same component. Prototype hands back a plain Component, hence the second cast. A
    // failed cast and a behaviour without an operation list both leave ops null, and the null test
    // must come before Find.
    const auto* b = dynamic_cast<const Behaviour*>(&p.Prototype(object, component));
    const Operations* ops = b ? b->operations() : nullptr;
    // Checking the name here puts the error on the "operation" field of the scene, instead of
    // letting a misspelt name go unnoticed until the call is made.
    if (!ops || !ops->Find(op)) opField.Reject("the target has no operation \"" + op + "\"");
    (void)o;
    // The numbers and the name are captured by value because this function outlives the locals of
    // Read. They stand for a position in the scene, not for a particular instance, so the target
    // is looked up again through the builder each time the function runs. The JSON is not needed
    // any more at this point.
    return [object, component, op](OperationCall& dst, const FieldBuilder& bld) {
      dst.target = dynamic_cast<Behaviour*>(bld.ComponentOf(object, component));
      dst.operation = op;
    };
  }
  // The reverse of Read: it writes the same two keys, so the output can be read back. The JSON
  // type keeps insertion order, which puts "target" before "operation".
  static nlohmann::ordered_json Write(const OperationCall& v, const FieldWriter& w) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["target"] = Codec<Ref<Behaviour>>::Write(v.target, w);
    // The order of these tests matters. Asking a JSON value for a string throws when it holds
    // something else, such as null, so is_string comes first. The target must also be set, since
    // its type name is taken below. Text that ends in ":" is left as it is.
    if (out["target"].is_string() && v.target && !out["target"].get<std::string>().ends_with(":")) {
      // Name the behaviour's type: an object may carry several.
      const std::string& s = out["target"].get_ref<const std::string&>();
      // A type is added only when the text has no colon yet: "Panel/Menu" with a target of type
      // Foo becomes "Panel/Menu:Foo", while "Panel/Menu:Foo" stays unchanged. The right-hand side
      // builds a new string before the assignment replaces the old one. After that s refers to
      // text that is gone, so it must not be used again.
      if (s.find(':') == std::string::npos) out["target"] = s + ":" + w.TypeNameOf(*v.target.get());
    }
    out["operation"] = v.operation;
    return out;
  }
};

// --- components ------------------------------------------------------------------------

template <>
const FieldTable& FieldsOf<RectOffset>() {
  using T = RectOffset;
  static const auto t =
      Fields<T>().Add("left", &T::left).Add("right", &T::right).Add("top", &T::top).Add("bottom", &T::bottom);
  return t;
}

template <>
const FieldTable& FieldsOf<GuiStyleState>() {
  using T = GuiStyleState;
  static const auto t = Fields<T>().Add("background", &T::background).Add("textColor", &T::textColor);
  return t;
}

template <>
const FieldTable& FieldsOf<GuiStyle>() {
  using T = GuiStyle;
  // The four states normal, hover, active and focused are separate entries, so a style can give
  // each its own look. Sizes may be zero but not negative; padding, border and margin are left
  // without limits.
  static const auto t = Fields<T>()
                            .Add("name", &T::name)
                            .Add("fontSize", &T::fontSize, Range(0, 1000))
                            .Add("fontStyle", &T::fontStyle)
                            .Add("alignment", &T::alignment)
                            .Add("normal", &T::normal)
                            .Add("hover", &T::hover)
                            .Add("active", &T::active)
                            .Add("focused", &T::focused)
                            .Add("padding", &T::padding)
                            .Add("border", &T::border)
                            .Add("margin", &T::margin)
                            .Add("fixedWidth", &T::fixedWidth, Range(0, 100000))
                            .Add("fixedHeight", &T::fixedHeight, Range(0, 100000))
                            .Add("wordWrap", &T::wordWrap)
                            .Add("richText", &T::richText)
                            .Add("clipping", &T::clipping);
  return t;
}

template <>
const FieldTable& FieldsOf<SpriteRenderer>() {
  using T = SpriteRenderer;
  // The sorting order is held to -32768 to 32767, the span of a signed 16-bit integer. The other
  // components in this document with a sortingOrder use the same limits, so keep them in step if
  // one changes.
  static const auto t = Fields<T>()
                            .Add("sprite", &T::sprite)
                            .Add("color", &T::color)
                            .Add("material", &T::material)
                            .Add("sortingOrder", &T::sortingOrder, Range(-32768, 32767))
                            .Add("sortingLayer", &T::sortingLayer)
                            .Add("flipX", &T::flipX)
                            .Add("flipY", &T::flipY)
                            .Add("enabled", &T::enabled)
                            .Add("fillsLetterbox", &T::fillsLetterbox);
  return t;
}

template <>
const FieldTable& FieldsOf<TextLabel>() {
  using T = TextLabel;
  static const auto t = Fields<T>()
                            .Add("text", &T::text)
                            .Add("font", &T::font)
                            .Add("fontSize", &T::fontSize, Range(0, 1000))
                            .Add("characterSize", &T::characterSize, Range(0, 100))
                            .Add("color", &T::color)
                            .Add("anchor", &T::anchor)
                            .Add("alignment", &T::alignment)
                            .Add("fontStyle", &T::fontStyle)
                            .Add("lineSpacing", &T::lineSpacing, Range(0, 100))
                            .Add("richText", &T::richText)
                            .Add("markupSizeReference", &T::markupSizeReference, Range(0, 1000))
                            .Add("maxWidth", &T::maxWidth, Range(0, 1000))
                            .Add("sortingOrder", &T::sortingOrder, Range(-32768, 32767))
                            .Add("sortingLayer", &T::sortingLayer)
                            .Add("enabled", &T::enabled);
  return t;
}

template <>
const FieldTable& FieldsOf<LineRenderer>() {
  using T = LineRenderer;
  static const auto t = Fields<T>()
                            .Add("positions", &T::positions)
                            .Add("startWidth", &T::startWidth, Range(0, 1000))
                            .Add("endWidth", &T::endWidth, Range(0, 1000))
                            .Add("startColor", &T::startColor)
                            .Add("endColor", &T::endColor)
                            .Add("material", &T::material)
                            .Add("useWorldSpace", &T::useWorldSpace)
                            .Add("loop", &T::loop)
                            .Add("sortingOrder", &T::sortingOrder, Range(-32768, 32767))
                            .Add("sortingLayer", &T::sortingLayer)
                            .Add("enabled", &T::enabled);
  return t;
}

// A GUI skin in a scene: its styles by field, custom styles by their names.
template <>
const FieldTable& FieldsOf<GuiSkin>() {
  using T = GuiSkin;
  // The default font size starts at 1, whereas the fontSize of a single style may be 0. The box,
  // label, button and text field styles have fixed keys; further styles go into customStyles.
  static const auto t = Fields<T>()
                            .Add("name", &T::name)
                            .Add("font", &T::font)
                            .Add("defaultFontSize", &T::defaultFontSize, Range(1, 1000))
                            .Add("box", &T::box)
                            .Add("label", &T::label)
                            .Add("button", &T::button)
                            .Add("textField", &T::textField)
                            .Add("customStyles", &T::customStyles);
  return t;
}

template <>
const FieldTable& FieldsOf<MeshRenderer>() {
  using T = MeshRenderer;
  static const auto t = Fields<T>()
                            .Add("materials", &T::materials)
                            .Add("sortingOrder", &T::sortingOrder, Range(-32768, 32767))
                            .Add("sortingLayer", &T::sortingLayer)
                            .Add("enabled", &T::enabled);
  return t;
}

template <>
const FieldTable& FieldsOf<MeshFilter>() {
  // The mesh is made by the behaviour that shapes it.
  static const auto t = Fields<MeshFilter>();
  return t;
}

template <>
const FieldTable& FieldsOf<ParticleSystem>() {
  using T = ParticleSystem;
  // Most entries use member pointers, but emission is reached through a function, so it needs a
  // getter and a setter. Two lambdas do not reveal the value type, which is why it is spelled out
  // as a template argument. The setter takes its own copy and moves it in, replacing the whole
  // module and not just single fields of it.
  static const auto t =
      Fields<T>()
          .Add("duration", &T::duration, Range(0, 3600))
          .Add("loop", &T::loop)
          .Add("playOnAwake", &T::playOnAwake)
          .Add("startLifetime", &T::startLifetime, Range(0, 3600))
          .Add("startSpeed", &T::startSpeed)
          .Add("startSize", &T::startSize, Range(0, 1000))
          .Add("startColor", &T::startColor)
          .Add("gravityModifier", &T::gravityModifier)
          .Add("startAngle", &T::startAngle)
          .Add("spreadAngle", &T::spreadAngle, Range(0, 360))
          .Add("fadeOut", &T::fadeOut)
          .Add("maxParticles", &T::maxParticles, Range(0, 100000))
          .Add("randomSeed", &T::randomSeed)
          .Add("material", &T::material)
          .Add("sortingOrder", &T::sortingOrder, Range(-32768, 32767))
          .Add("sortingLayer", &T::sortingLayer)
          .Add("enabled", &T::enabled)
          .Add<T::EmissionModule>(
              "emission", [](const T& p) { return p.emission(); },
              [](T& p, T::EmissionModule m) { p.emission() = std::move(m); });
  return t;
}

template <>
const FieldTable& FieldsOf<Camera>() {
  using T = Camera;
  // The limits keep the projection usable: an orthographic size of zero would flatten the view,
  // and a field of view of 180 degrees would need the tangent of 90, which is infinite; at 179 the
  // half angle is still 89.5. The depth matters beyond drawing order, since the engine falls back
  // to the enabled camera with the lowest depth when none is tagged "MainCamera".
  static const auto t = Fields<T>()
                            .Add("orthographic", &T::orthographic)
                            .Add("orthographicSize", &T::orthographicSize, Range(0.001, 1e6))
                            .Add("fieldOfView", &T::fieldOfView, Range(1, 179))
                            .Add("nearClipPlane", &T::nearClipPlane)
                            .Add("farClipPlane", &T::farClipPlane)
                            .Add("depth", &T::depth, Range(-1000, 1000))
                            .Add("backgroundColor", &T::backgroundColor)
                            .Add("clearColor", &T::clearColor)
                            .Add("rect", &T::rect, Range(0, 1))
                            .Add("enabled", &T::enabled)
                            .Add("cullingMask", &T::cullingMask)
                            .Add("transparencySortMode", &T::transparencySortMode);
  return t;
}

template <>
const FieldTable& FieldsOf<BoxCollider>() {
  using T = BoxCollider;
  static const auto t = Fields<T>()
                            .Add("center", &T::center)
                            .Add("size", &T::size, Range(0, 1e6))
                            .Add("isTrigger", &T::isTrigger)
                            .Add("enabled", &T::enabled);
  return t;
}

template <>
const FieldTable& FieldsOf<BoxCollider2D>() {
  using T = BoxCollider2D;
  static const auto t = Fields<T>()
                            .Add("offset", &T::offset)
                            .Add("size", &T::size, Range(0, 1e6))
                            .Add("isTrigger", &T::isTrigger)
                            .Add("enabled", &T::enabled);
  return t;
}

template <>
const FieldTable& FieldsOf<AudioSource>() {
  using T = AudioSource;
  // Volume and spatial blend are fractions from 0 to 1. Pitch may be negative or zero as well as
  // positive. The two distances are limited separately, and this table does not check that the
  // minimum lies below the maximum.
  static const auto t = Fields<T>()
                            .Add("clip", &T::clip)
                            .Add("volume", &T::volume, Range(0, 1))
                            .Add("pitch", &T::pitch, Range(-10, 10))
                            .Add("loop", &T::loop)
                            .Add("playOnAwake", &T::playOnAwake)
                            .Add("spatialBlend", &T::spatialBlend, Range(0, 1))
                            .Add("rolloffMode", &T::rolloffMode)
                            .Add("minDistance", &T::minDistance, Range(0, 1e6))
                            .Add("maxDistance", &T::maxDistance, Range(0, 1e6))
                            .Add("mute", &T::mute)
                            .Add("ignoreListenerPause", &T::ignoreListenerPause)
                            .Add("enabled", &T::enabled);
  return t;
}

template <>
const FieldTable& FieldsOf<RectTransformData>() {
  using T = RectTransformData;
  static const auto t = Fields<T>()
                            .Add("anchorMin", &T::anchorMin)
                            .Add("anchorMax", &T::anchorMax)
                            .Add("anchoredPosition", &T::anchoredPosition)
                            .Add("sizeDelta", &T::sizeDelta)
                            .Add("pivot", &T::pivot);
  return t;
}

template <>
const FieldTable& FieldsOf<Image>() {
  using T = Image;
  // The fill origin accepts 0 to 3 whichever fill method is chosen, because a range belongs to one
  // field and cannot depend on another. The fill amount is a fraction, so 0.25 means a quarter.
  static const auto t = Fields<T>()
                            .Add("sprite", &T::sprite)
                            .Add("color", &T::color)
                            .Add("type", &T::type)
                            .Add("fillMethod", &T::fillMethod)
                            .Add("fillOrigin", &T::fillOrigin, Range(0, 3))
                            .Add("fillAmount", &T::fillAmount, Range(0, 1))
                            .Add("preserveAspect", &T::preserveAspect)
                            .Add("raycastTarget", &T::raycastTarget)
                            .Add("enabled", &T::enabled);
  return t;
}

template <>
const FieldTable& FieldsOf<UiText>() {
  using T = UiText;
  static const auto t = Fields<T>()
                            .Add("text", &T::text)
                            .Add("font", &T::font)
                            .Add("fontSize", &T::fontSize, Range(0, 1000))
                            .Add("color", &T::color)
                            .Add("alignment", &T::alignment)
                            .Add("fontStyle", &T::fontStyle)
                            .Add("lineSpacing", &T::lineSpacing, Range(0, 100))
                            .Add("richText", &T::richText)
                            .Add("wordWrap", &T::wordWrap)
                            .Add("raycastTarget", &T::raycastTarget)
                            .Add("enabled", &T::enabled);
  return t;
}

template <>
const FieldTable& FieldsOf<Button>() {
  using T = Button;
  // The key "onClick" leads to the member onClickOperations, so here the scene name and the C++
  // name differ. Search for both when changing how clicks are stored.
  static const auto t = Fields<T>()
                            .Add("interactable", &T::interactable)
                            .Add("transition", &T::transition)
                            .Add("normalColor", &T::normalColor)
                            .Add("highlightedColor", &T::highlightedColor)
                            .Add("pressedColor", &T::pressedColor)
                            .Add("disabledColor", &T::disabledColor)
                            .Add("highlightedSprite", &T::highlightedSprite)
                            .Add("pressedSprite", &T::pressedSprite)
                            .Add("disabledSprite", &T::disabledSprite)
                            .Add("onClick", &T::onClickOperations)
                            .Add("raycastTarget", &T::raycastTarget)
                            .Add("enabled", &T::enabled);
  return t;
}

template <>
const FieldTable& FieldsOf<Dropdown>() {
  using T = Dropdown;
  static const auto t = Fields<T>()
                            .Add("options", &T::options)
                            .Add("interactable", &T::interactable)
                            .Add("raycastTarget", &T::raycastTarget)
                            .Add("enabled", &T::enabled);
  return t;
}

namespace {
// Turns the pointers a component gives out into values that a field can hold. The copies are
// independent, so changing or moving them leaves the component's own clips alone. Each pointer is
// dereferenced without a test and must not be null; an empty list gives an empty result.
std::vector<AnimationClip> Copies(const std::vector<const AnimationClip*>& clips) {
  std::vector<AnimationClip> out;
  for (const AnimationClip* c : clips) out.push_back(*c);
  return out;
}
}  // namespace

template <>
const FieldTable& FieldsOf<Animation>() {
  using T = Animation;
  // The clips are private to the component's interface, so they are read through Copies and
  // written through AddClip, one call per clip in list order. The setter does not remove clips
  // first: applied to a component that already has some, it adds to them.
  static const auto t = Fields<T>()
                            .Add<std::vector<AnimationClip>>(
                                "clips", [](const T& a) { return Copies(a.clips()); },
                                [](T& a, std::vector<AnimationClip> clips) {
                                  // The list was passed by value, so its clips belong to this
                                  // function and can be moved out without touching the caller's
                                  // data.
                                  for (AnimationClip& c : clips) a.AddClip(std::move(c));
                                })
                            .Add("clip", &T::clip)
                            .Add("playAutomatically", &T::playAutomatically)
                            .Add("speed", &T::speed, Range(-100, 100))
                            .Add("enabled", &T::enabled);
  return t;
}

template <>
const FieldTable& FieldsOf<Animator>() {
  using T = Animator;
  // A state has no key of its own in the scene: it takes the name of its clip, so a clip called
  // "Open" becomes the state "Open". Two clips with the same name reach AddState twice under that
  // name.
  static const auto t = Fields<T>()
                            .Add<std::vector<AnimationClip>>(
                                "states", [](const T& a) { return Copies(a.stateClips()); },
                                [](T& a, std::vector<AnimationClip> clips) {
                                  for (AnimationClip& c : clips) {
                                    // The name is copied before the clip is moved. If both were
                                    // taken from c in the call itself, the order in which the
                                    // arguments are prepared is not fixed, and the name could be
                                    // read after the clip had been emptied.
                                    std::string name = c.name;
                                    a.AddState(std::move(name), std::move(c));
                                  }
                                })
                            .Add("speed", &T::speed, Range(-100, 100))
                            .Add("enabled", &T::enabled);
  return t;
}

// Connects the names used in scene files with the C++ types whose tables are defined above. A
// component with a table but no line here cannot be found by name through this registry.
void RegisterEngineComponentTypes(ComponentTypes& types) {
  types.Register<SpriteRenderer>("SpriteRenderer");
  types.Register<TextLabel>("TextLabel");
  types.Register<LineRenderer>("LineRenderer");
  types.Register<MeshFilter>("MeshFilter");
  types.Register<MeshRenderer>("MeshRenderer");
  types.Register<ParticleSystem>("ParticleSystem");
  types.Register<Camera>("Camera");
  types.Register<BoxCollider>("BoxCollider");
  types.Register<BoxCollider2D>("BoxCollider2D");
  types.Register<AudioSource>("AudioSource");
  // The scene name is not always the class name: RectTransformData is written "RectTransform", and
  // UiText below is written "Text". Renaming a class therefore needs no change to the string.
  types.Register<RectTransformData>("RectTransform");
  types.Register<Image>("Image");
  types.Register<UiText>("Text");
  types.Register<Button>("Button");
  types.Register<Dropdown>("Dropdown");
  types.Register<Animation>("Animation");
  types.Register<Animator>("Animator");
  // The behaviours go into the same registry, so one call to this function covers both groups, and
  // their names share one set with the components above.
  RegisterEngineBehaviourTypes(types);
}

}  // namespace eng
