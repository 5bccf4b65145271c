#pragma once
// Assets the game loads by path while it runs, from the folder resources/
// below the assets: a template "Prefabs/d6" is the file
// resources/Prefabs/d6.json ({"object": {...}}, as in assets/templates), a
// material "Materials/d6/d6-red-dots" the file
// resources/Materials/d6/d6-red-dots.json ({"material": {...}}, the fields of
// a Material).
//
// Nothing found is an answer, not an error (the caller falls back or logs
// its own line); a file that is there but wrong is logged with its fault.
#include <optional>
#include <string>

#include "platform/engine/sprite.hpp"

namespace eng {

class Engine;
struct Template;

// The template at `path`, registered with the engine under that name on the
// first load (later loads find it there). Null when there is none.
const Template* LoadTemplateAsset(Engine& engine, const std::string& path);

// The material at `path`, read afresh on every call (callers keep their own cache).
std::optional<Material> LoadMaterialAsset(Engine& engine, const std::string& path);

}  // namespace eng
