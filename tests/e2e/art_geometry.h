// Where to sample the level displays' pictures, in picture pixels
// from the top-left corner. Written by tools/gen_resources.py.
#pragma once

namespace art_geometry {

constexpr int kPictureWidth = 355;
constexpr int kPictureHeight = 105;
constexpr int kNarrowBackdropWidth = 278;
constexpr int kCornerRadius = 7;

// One column per bar (the bar's middle) and one row inside every bar.
constexpr int kBarCount = 12;
constexpr int kBarX[kBarCount] = {135, 152, 169, 186, 203, 220, 237, 254, 271, 288, 305, 322};
constexpr int kBarY = 74;
constexpr unsigned char kLitBar = 255;    // white: R = G = B = 255
constexpr unsigned char kUnlitBar = 128;  // grey: R = G = B = 128

// The backdrop's vertical separator, rows top to bottom inclusive.
constexpr int kSeparatorX3G = 253;
constexpr int kSeparatorXNo3G = 176;
constexpr int kSeparatorTop = 28;
constexpr int kSeparatorBottom = 78;

}  // namespace art_geometry
