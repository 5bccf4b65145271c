#pragma once
// The small behaviours as scene files name them: their field tables (defined
// in behaviour_fields.cpp) and their registration among the component types.
#include "platform/engine/fields.hpp"

namespace eng {

class ComponentTypes;
class Light;
class FlickerLight;
class RandomMaterial;
class RandomTexture;
class RandomColor;
class DestroyAfter;
class DestroyWhenParticlesEnd;
class TextOutline;
class OrthoTransparencySort;
class FixedSortingOrder;
class PickupTrigger;
class ClickSound;
class HideOnAnimationEnd;
class BoxMesh;

template <>
const FieldTable& FieldsOf<Light>();
template <>
const FieldTable& FieldsOf<FlickerLight>();
template <>
const FieldTable& FieldsOf<RandomMaterial>();
template <>
const FieldTable& FieldsOf<RandomTexture>();
template <>
const FieldTable& FieldsOf<RandomColor>();
template <>
const FieldTable& FieldsOf<DestroyAfter>();
template <>
const FieldTable& FieldsOf<DestroyWhenParticlesEnd>();
template <>
const FieldTable& FieldsOf<TextOutline>();
template <>
const FieldTable& FieldsOf<OrthoTransparencySort>();
template <>
const FieldTable& FieldsOf<FixedSortingOrder>();
template <>
const FieldTable& FieldsOf<PickupTrigger>();
template <>
const FieldTable& FieldsOf<ClickSound>();
template <>
const FieldTable& FieldsOf<HideOnAnimationEnd>();
template <>
const FieldTable& FieldsOf<BoxMesh>();

// Registers the Light and every small behaviour under its class name.
void RegisterEngineBehaviourTypes(ComponentTypes& types);

}  // namespace eng
