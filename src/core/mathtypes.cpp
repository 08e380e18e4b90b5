// Named constants of the math value types; constant-initialised, so no start-up order issue.
#include "core/mathtypes.h"

// The header declares these members merely const because each type is incomplete inside its own
// body; constexpr here forces compile-time values.
constexpr Vector Vector::Zero(0, 0);
constexpr Vector Vector::XAxis(1, 0);
constexpr Vector Vector::YAxis(0, 1);

constexpr Quad Quad::Zero;
constexpr Quad Quad::One(Vector(0, 0), Vector(1, 1));
// The unit square of One shifted by -0.5 on both axes, so scaling or rotating keeps its centre at
// the origin.
constexpr Quad Quad::CenterOne(Vector(-0.5f, -0.5f), Vector(0.5f, -0.5f), Vector(-0.5f, 0.5f),
                               Vector(0.5f, 0.5f));

constexpr Color Color::White(1, 1, 1, 1);
constexpr Color Color::Black(0, 0, 0, 1);
constexpr Color Color::Red(1, 0, 0, 1);
constexpr Color Color::Green(0, 1, 0, 1);
constexpr Color Color::Blue(0, 0, 1, 1);
constexpr Color Color::Yellow(1, 1, 0, 1);
constexpr Color Color::Orange(1, 0.5647f, 0, 1);
