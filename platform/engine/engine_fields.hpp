#pragma once
// The field tables of the engine's value types (defined in engine_fields.cpp),
// for records of the game that hold sprites, clips and colours.
#include "platform/engine/animation.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/fields.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/sprite.hpp"
#include "platform/engine/text_anchor.hpp"

namespace eng {

template <>
const FieldTable& FieldsOf<Texture>();
template <>
const FieldTable& FieldsOf<Sprite>();
template <>
const FieldTable& FieldsOf<Material>();
template <>
const FieldTable& FieldsOf<AudioClip>();
// GUI styles and skins, for behaviours whose immediate-mode pass draws in a style of the scene.
template <>
const FieldTable& FieldsOf<RectOffset>();
template <>
const FieldTable& FieldsOf<GuiStyleState>();
template <>
const FieldTable& FieldsOf<GuiStyle>();
template <>
const FieldTable& FieldsOf<GuiSkin>();
template <>
const EnumNameList& EnumNames<TextAnchor>();
template <>
const EnumNameList& EnumNames<TextAlignment>();
template <>
const EnumNameList& EnumNames<FontStyle>();
template <>
const FieldTable& FieldsOf<Keyframe>();

// A curve is its list of keys (a behaviour's designed easing curve).
template <>
struct Codec<AnimationCurve> {
  static ApplyTo<AnimationCurve> Read(const JsonField& f, FieldParser& p, const FieldOptions& o) {
    ApplyTo<std::vector<Keyframe>> keys = Codec<std::vector<Keyframe>>::Read(f, p, o);
    return [keys = std::move(keys)](AnimationCurve& dst, const FieldBuilder& b) {
      std::vector<Keyframe> k;
      keys(k, b);
      dst = AnimationCurve(std::move(k));
    };
  }
  static nlohmann::ordered_json Write(const AnimationCurve& v, const FieldWriter& w) {
    return Codec<std::vector<Keyframe>>::Write(v.keys(), w);
  }
};

}  // namespace eng
