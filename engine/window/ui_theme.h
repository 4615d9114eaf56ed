#pragma once
// The look of the UI layer's controls (panels and labels bring their own colours).
#include "platform/math.h"

namespace barrage::theme {

inline constexpr Color kButton{0.13f, 0.42f, 0.82f, 1};
inline constexpr Color kButtonHovered{0.20f, 0.51f, 0.93f, 1};
inline constexpr Color kButtonPressed{0.09f, 0.31f, 0.64f, 1};
inline constexpr Color kButtonText{1, 1, 1, 1};
inline constexpr Color kButtonMarked{0.16f, 0.56f, 0.34f, 1};  // a completed level
inline constexpr Color kMark{0.10f, 0.40f, 0.22f, 1};
inline constexpr Color kFocus{1.0f, 0.82f, 0.20f, 1};  // the keyboard and pad focus ring
inline constexpr Color kDisabled{0.46f, 0.47f, 0.50f, 1};
inline constexpr Color kDisabledText{0.78f, 0.78f, 0.80f, 1};
inline constexpr Color kSliderTrack{0.12f, 0.14f, 0.20f, 0.85f};
inline constexpr Color kSliderGrab{0.95f, 0.75f, 0.20f, 1};
inline constexpr float kCornerRadius = 10;  // reference pixels
// The font is rasterised once at this size and scaled per label; large enough to stay crisp.
inline constexpr float kFontRasterPx = 64;

}  // namespace barrage::theme
