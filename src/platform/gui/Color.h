// Colours as the program uses them: 8-bit red, green and blue, built with RGB().
#pragma once

#include "platform/runtime/Types.h"

class QColor;

struct Color {
  UInt8 red = 0, green = 0, blue = 0;

  constexpr Color() = default;
  constexpr Color(UInt8 r, UInt8 g, UInt8 b) : red(r), green(g), blue(b) {}
  // From a packed &hRRGGBB value.
  static constexpr Color FromInteger(UInt32 rgb) {
    return Color(static_cast<UInt8>((rgb >> 16) & 0xFF), static_cast<UInt8>((rgb >> 8) & 0xFF),
                 static_cast<UInt8>(rgb & 0xFF));
  }
  constexpr UInt32 ToInteger() const {
    return (static_cast<UInt32>(red) << 16) | (static_cast<UInt32>(green) << 8) | blue;
  }
  constexpr Integer Red() const { return red; }
  constexpr Integer Green() const { return green; }
  constexpr Integer Blue() const { return blue; }
  constexpr bool operator==(const Color&) const = default;

  QColor ToQColor() const;
  static Color FromQColor(const QColor& c);
};

// The colour of the given components; each is clamped to 0..255, so a
// lightened colour never wraps round to a dark one.
constexpr Color RGB(Integer r, Integer g, Integer b) {
  auto clamp = [](Integer v) { return static_cast<UInt8>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
  return Color(clamp(r), clamp(g), clamp(b));
}

// System colours of the desktop's palette.
Color FillColor();       // window background
Color DarkTingeColor();  // the darker shade used for bevels
Color HighlightColor();  // selection background
Color TextColor();       // ordinary text
