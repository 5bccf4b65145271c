#pragma once
// Where text sits in its box, shared by world labels, screen text and GUI styles.
namespace eng {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// Horizontal placement of lines within a block of text.
enum class TextAlignment { Left, Center, Right };

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// 0 = left/upper, 0.5 = centre, 1 = right/lower.
inline float AnchorX(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
inline float AnchorY(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

}  // namespace eng
