#include "scale.h"

#include <cmath>

namespace velk::plugin {

Exponential::Exponential(double minimum, double maximum_real, double maximum)
    : Scale(maximum),
      ratio((std::log(maximum_real) - std::log(minimum)) / maximum),
      offset(std::log(minimum) / ratio) {}

double Exponential::apply(double position) const { return std::exp((offset + position) * ratio); }

// A real value of 0 gives -infinity; the declaration routines clamp that to 0.
double Exponential::apply_inverse(double real) const { return std::log(real) / ratio - offset; }

}  // namespace velk::plugin
