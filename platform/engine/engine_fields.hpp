#pragma once
// The field tables of the engine's value types (defined in engine_fields.cpp),
// for records of the game that hold sprites, clips and colours.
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
// GUI styles, for behaviours whose immediate-mode pass draws in a style of the scene.
template <>
const FieldTable& FieldsOf<RectOffset>();
template <>
const FieldTable& FieldsOf<GuiStyleState>();
template <>
const FieldTable& FieldsOf<GuiStyle>();
template <>
const EnumNameList& EnumNames<TextAnchor>();
template <>
const EnumNameList& EnumNames<TextAlignment>();
template <>
const EnumNameList& EnumNames<FontStyle>();

}  // namespace eng
