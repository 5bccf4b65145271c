#pragma once
// Unreadable stored files are never deleted or overwritten: they are renamed
// beside the original so the player's data can still be recovered by hand.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// The current UTC time for file names, e.g. "20261225T093000Z".
std::string UtcStampForFileName();

// Renames `file` to "<file>.corrupt-<UTC stamp>" (adding "-2", "-3", ... if
// that is taken) and each existing "<file><suffix>" to the new name plus the
// same suffix, so companion files stay paired. Returns the new path of
// `file`, or nullopt with `*error` set when a rename fails.
std::optional<std::filesystem::path> MoveAsideCorrupt(
    const std::filesystem::path& file, std::initializer_list<std::string_view> companionSuffixes,
    std::string* error);

}  // namespace eng
