// The framework the parameter-scale machines are written on. A machine
// declares its rows with scales (declaration.h), derives from
// plugin::Machine<itself>, and overrides the hooks it needs: the framework
// keeps every value in both forms, follows the host's rate and tempo, and
// turns value descriptions and help into stream output.
#pragma once

#include "declaration.h"
#include "scale.h"

#include <machine_interface.h>

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>

namespace velk::plugin {

namespace pi = velk::plugin_interface;

// The contract's machine object: the same members and the same 18 slots with
// the same base behaviour.
class Host_Plugin : public pi::CMachineInterface {
 protected:
  Host_Plugin() = default;
  ~Host_Plugin() = default;  // not virtual: slot 0 stands in for it
};

static_assert(sizeof(Host_Plugin) == sizeof(pi::CMachineInterface));

class Plugin : public Host_Plugin {
 public:
  // Thrown for an impossible internal state (a discrete value out of range).
  class Exception : public std::runtime_error {
   public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
  };

  // Contract slots the framework fills in.
  void Prepare() override;
  void OnTick() override;
  void SetParameter(int32_t index, int32_t value) override;
  bool DescribeParameter(char* text, int32_t index, int32_t value) override;
  void OnCommand() override;

  // The six operations added after slot 17, in this order.
  // A parameter changed; values[index] and real_values[index] hold it already.
  virtual void on_parameter(const int& index);
  // Writes the text shown for the parameter's current value; nothing written
  // means "no description".
  virtual void describe_value(std::ostream& out, const int& index);
  // Runs once at the end of the first Prepare, with the rate and tempo known.
  virtual void on_init();
  // Rate and tempo changes seen by OnTick after Prepare.
  virtual void on_sample_rate_changed();
  virtual void on_tempo_changed();
  // The text OnCommand shows.
  virtual void write_help(std::ostream& out);

  const pi::MachineInfo* info;
  double* real_values;       // apply() of every value, by index
  bool initialized = false;  // set when Prepare has finished
  double samples_per_second = 0.0;
  double seconds_per_sample = 0.0;
  double lines_per_second = 0.0;
  int32_t lines_per_beat = 0;    // last read from host slot 7
  int32_t beats_per_minute = 0;  // last read from host slot 6

  // Descriptions are cut to this many characters (hosts expect short texts).
  static constexpr size_t kDescriptionLimit = 63;

 protected:
  explicit Plugin(const pi::MachineInfo* info);
  ~Plugin();

  const Scale& scale(int index) const { return *parameter_of(info, index).scale; }
};

// Implements slot 0 for a concrete framework machine:
//   class my_machine final : public plugin::Machine<my_machine> { ... };
template <class Derived>
class Machine : public Plugin {
 public:
  void Destroy(int32_t deleting) override {
    Derived* self = static_cast<Derived*>(this);
    self->~Derived();
    if (deleting & 1) ::operator delete(static_cast<void*>(self));
  }

 protected:
  explicit Machine(const pi::MachineInfo* info) : Plugin(info) {}
  ~Machine() = default;
};

}  // namespace velk::plugin
