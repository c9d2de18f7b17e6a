#pragma once
// A point or a direction in real map coordinates. The line styles work their
// geometry in doubles and round a point only when it is handed to the canvas.

#include <cmath>

#include "platform/Types.h"

struct TVec2 {
  double X = 0;
  double Y = 0;

  constexpr TVec2() = default;
  constexpr TVec2(double x, double y) : X(x), Y(y) {}
  explicit constexpr TVec2(TPoint p) : X(p.X), Y(p.Y) {}

  friend constexpr TVec2 operator+(TVec2 a, TVec2 b) { return {a.X + b.X, a.Y + b.Y}; }
  friend constexpr TVec2 operator-(TVec2 a, TVec2 b) { return {a.X - b.X, a.Y - b.Y}; }
  friend constexpr TVec2 operator*(TVec2 a, double k) { return {a.X * k, a.Y * k}; }
  friend constexpr TVec2 operator/(TVec2 a, double k) { return {a.X / k, a.Y / k}; }
  friend constexpr bool operator==(TVec2 a, TVec2 b) { return a.X == b.X && a.Y == b.Y; }
  friend constexpr bool operator!=(TVec2 a, TVec2 b) { return !(a == b); }

  double Length() const { return std::sqrt(X * X + Y * Y); }
  constexpr double Dot(TVec2 o) const { return X * o.X + Y * o.Y; }
};

// The nearest canvas pixel, x and y rounded separately (halves to even).
inline TPoint Round(TVec2 p) { return TPoint(RoundHalfEven(p.X), RoundHalfEven(p.Y)); }

// The direction from A to B: its length d, the unit vector u = (B - A) / d and
// the normal n, which is u turned a quarter turn clockwise on screen (Y points
// down). Unit and Normal are meaningful only when Length is not 0.
struct TDirection {
  double Length = 0;
  TVec2 Unit;
  TVec2 Normal;

  static TDirection Of(TVec2 a, TVec2 b) {
    const TVec2 delta = b - a;
    TDirection r;
    r.Length = delta.Length();
    r.Unit = {delta.X / r.Length, delta.Y / r.Length};
    r.Normal = {-delta.Y / r.Length, delta.X / r.Length};
    return r;
  }
  static TDirection Of(TPoint a, TPoint b) { return Of(TVec2(a), TVec2(b)); }
};
