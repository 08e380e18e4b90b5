// Transcendental functions routed to the run-time maths library (see detmath.h for why).
#include "detmath.h"

#include <math.h>

namespace det
{
double Sin(double x)
{
    return ::sin(x);
}

double Cos(double x)
{
    return ::cos(x);
}

double Exp(double x)
{
    return ::exp(x);
}

double Pow(double x, double y)
{
    return ::pow(x, y);
}

double Tanh(double x)
{
    return ::tanh(x);
}

double Atan2(double y, double x)
{
    return ::atan2(y, x);
}
} // namespace det
