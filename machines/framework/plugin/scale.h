// Scales map the host's integer parameter positions to real values in a
// machine's own units and back.
#pragma once

namespace velk::plugin {

// Virtual operations in this order: destructor, apply, apply_inverse.
class Scale {
 public:
  explicit Scale(double maximum) : maximum(maximum) {}
  virtual ~Scale() = default;
  // Position (an integer passed as a double) to real value.
  virtual double apply(double position) const = 0;
  // Real value to position (not rounded, not clamped).
  virtual double apply_inverse(double real) const = 0;

  double maximum;  // the largest position (65535 for continuous parameters)
};

// The position itself: choices such as a filter response.
class Discrete final : public Scale {
 public:
  explicit Discrete(double maximum) : Scale(maximum) {}
  double apply(double position) const override { return position; }
  double apply_inverse(double real) const override { return real; }
};

// minimum at position 0, maximum_real at `maximum`, evenly in between.
class Linear final : public Scale {
 public:
  Linear(double minimum, double maximum_real, double maximum)
      : Scale(maximum), minimum(minimum), ratio((maximum_real - minimum) / maximum) {}
  double apply(double position) const override { return minimum + position * ratio; }
  double apply_inverse(double real) const override { return (real - minimum) / ratio; }

  double minimum;
  double ratio;
};

// minimum at position 0, maximum_real at `maximum`, a constant factor per step
// (frequencies, gains). Needs minimum > 0.
class Exponential final : public Scale {
 public:
  Exponential(double minimum, double maximum_real, double maximum);
  double apply(double position) const override;
  double apply_inverse(double real) const override;

  double ratio;   // (ln maximum_real - ln minimum) / maximum
  double offset;  // ln minimum / ratio
};

}  // namespace velk::plugin
