// Transcendental functions that give the same bits in every build of the generator.
//
// The compiler may fold a library call with a constant argument while compiling, with a result
// that can differ in the last bit from the run-time library; an optimised and an unoptimised
// build would then write different bytes. These wrappers live in their own file and are built
// with -fno-builtin, so every call reaches the run-time library.
#pragma once

namespace det
{
double Sin(double x);
double Cos(double x);
double Exp(double x);
double Pow(double x, double y);
double Tanh(double x);
double Atan2(double y, double x);
constexpr double kPi = 3.14159265358979323846;
} // namespace det
