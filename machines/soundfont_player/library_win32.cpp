// Windows: the synthesis library is not linked but loaded when the first
// machine prepares, so the module loads (and says what is missing) on a
// system without it. Each function the machine calls is defined here with the
// library's own prototype and forwards to the library's export of that name.
#include "library_win32.h"

#include <fluidsynth.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// Every library function the machine calls, by name.
#define SYNTHESIS_FUNCTIONS(X)             \
  X(delete_fluid_settings)                 \
  X(delete_fluid_synth)                    \
  X(fluid_is_soundfont)                    \
  X(fluid_preset_get_banknum)              \
  X(fluid_preset_get_name)                 \
  X(fluid_preset_get_num)                  \
  X(fluid_set_log_function)                \
  X(fluid_settings_getnum_range)           \
  X(fluid_settings_setint)                 \
  X(fluid_settings_setnum)                 \
  X(fluid_synth_all_sounds_off)            \
  X(fluid_synth_bank_select)               \
  X(fluid_synth_chorus_on)                 \
  X(fluid_synth_get_channel_preset)        \
  X(fluid_synth_get_polyphony)             \
  X(fluid_synth_noteoff)                   \
  X(fluid_synth_noteon)                    \
  X(fluid_synth_pitch_bend)                \
  X(fluid_synth_pitch_wheel_sens)          \
  X(fluid_synth_program_change)            \
  X(fluid_synth_reverb_on)                 \
  X(fluid_synth_set_chorus_group_depth)    \
  X(fluid_synth_set_chorus_group_level)    \
  X(fluid_synth_set_chorus_group_nr)       \
  X(fluid_synth_set_chorus_group_speed)    \
  X(fluid_synth_set_chorus_group_type)     \
  X(fluid_synth_set_interp_method)         \
  X(fluid_synth_set_polyphony)             \
  X(fluid_synth_set_reverb_group_damp)     \
  X(fluid_synth_set_reverb_group_level)    \
  X(fluid_synth_set_reverb_group_roomsize) \
  X(fluid_synth_set_reverb_group_width)    \
  X(fluid_synth_sfload)                    \
  X(fluid_synth_sfunload)                  \
  X(fluid_synth_system_reset)              \
  X(fluid_synth_write_float)               \
  X(new_fluid_settings)                    \
  X(new_fluid_synth)

// The library's export of each, with the type its header gives the function.
#define DECLARE_POINTER(name) decltype(&::name) p_##name = nullptr;
// Each expansion declares a null pointer whose type is taken with decltype from the header's
// declaration, so a forwarder below calls the export with exactly the prototype the header gives;
// p_fluid_synth_noteon, for instance, has the type of &fluid_synth_noteon.
SYNTHESIS_FUNCTIONS(DECLARE_POINTER)
#undef DECLARE_POINTER

struct Entry {
  // The export name passed to GetProcAddress, spelled exactly as in the list through the
  // preprocessor's # operator.
  const char* name;
  // The address of the matching p_ pointer, cast so that one loop can store into pointers of every
  // function type.
  void** slot;
};

// Built from the same list as the pointers, so a name added to SYNTHESIS_FUNCTIONS is both
// declared and required by loadLibrary; its forwarding definition at the end must still be written
// by hand.
const Entry kEntries[] = {
#define ENTRY(name) {#name, reinterpret_cast<void**>(&p_##name)},
    SYNTHESIS_FUNCTIONS(ENTRY)
#undef ENTRY
};

// The names the library's Windows builds carry, newest first.
const char* const kLibraryNames[] = {"libfluidsynth-3.dll", "libfluidsynth-2.dll", "fluidsynth.dll"};

// Tries each file name in order and keeps the first library that exports every listed function.
// Returns false, with every pointer null, when no name loads or each library that loads lacks some
// export.
bool loadLibrary() {
  for (const char* name : kLibraryNames) {
    // Never freed: the library's threads must not outlive its code.
    HMODULE library = LoadLibraryA(name);
    // A name that is not installed gives a null handle, and the next name is tried.
    if (!library) continue;
    // Stays true only if every lookup returned an address; the loop still visits all entries, so
    // one missing export does not stop the rest from being looked up.
    bool complete = true;
    for (const Entry& e : kEntries) {
      *e.slot = reinterpret_cast<void*>(GetProcAddress(library, e.name));
      complete = complete && *e.slot;
    }
    // Returns with the pointers of this library filled.
    if (complete) return true;
    // A library that lacks even one export is passed over whole: if libfluidsynth-3.dll loads but
    // misses one name, its other addresses are cleared before libfluidsynth-2.dll is tried, so no
    // set of pointers mixes two libraries.
    for (const Entry& e : kEntries) *e.slot = nullptr;
  }
  // Every name was tried; the forwarders must then not be called.
  return false;
}

}  // namespace

namespace velk::soundfont_player {

// The newest name is the one suggested to the user in the message Prepare shows when loading
// fails.
const char* synthesisLibraryName() { return kLibraryNames[0]; }

// The local static is initialised once per process, and C++ makes concurrent first callers wait
// for it, so the library is searched for at most once; a library installed after a failed search
// is only found by a new process.
bool synthesisLibraryLoaded() {
  // Machines on different threads may get here together.
  static const bool loaded = loadLibrary();
  return loaded;
}

}  // namespace velk::soundfont_player

extern "C" {
// Each forwarder has the library's C name and linkage, so the machine's calls resolve to it at
// link time; it calls through its pointer unchecked, which is why synthesisLibraryLoaded must have
// returned true first.
void delete_fluid_settings(fluid_settings_t* settings) { p_delete_fluid_settings(settings); }
void delete_fluid_synth(fluid_synth_t* synth) { p_delete_fluid_synth(synth); }
int fluid_is_soundfont(const char* filename) { return p_fluid_is_soundfont(filename); }
int fluid_preset_get_banknum(fluid_preset_t* preset) { return p_fluid_preset_get_banknum(preset); }
const char* fluid_preset_get_name(fluid_preset_t* preset) { return p_fluid_preset_get_name(preset); }
int fluid_preset_get_num(fluid_preset_t* preset) { return p_fluid_preset_get_num(preset); }
// Hands the previous handler that the library returns back to the caller.
fluid_log_function_t fluid_set_log_function(int level, fluid_log_function_t fun, void* data) {
  return p_fluid_set_log_function(level, fun, data);
}
int fluid_settings_getnum_range(fluid_settings_t* settings, const char* name, double* min, double* max) {
  return p_fluid_settings_getnum_range(settings, name, min, max);
}
int fluid_settings_setint(fluid_settings_t* settings, const char* name, int val) {
  return p_fluid_settings_setint(settings, name, val);
}
int fluid_settings_setnum(fluid_settings_t* settings, const char* name, double val) {
  return p_fluid_settings_setnum(settings, name, val);
}
int fluid_synth_all_sounds_off(fluid_synth_t* synth, int chan) { return p_fluid_synth_all_sounds_off(synth, chan); }
int fluid_synth_bank_select(fluid_synth_t* synth, int chan, int bank) {
  return p_fluid_synth_bank_select(synth, chan, bank);
}
int fluid_synth_chorus_on(fluid_synth_t* synth, int fx_group, int on) {
  return p_fluid_synth_chorus_on(synth, fx_group, on);
}
fluid_preset_t* fluid_synth_get_channel_preset(fluid_synth_t* synth, int chan) {
  return p_fluid_synth_get_channel_preset(synth, chan);
}
int fluid_synth_get_polyphony(fluid_synth_t* synth) { return p_fluid_synth_get_polyphony(synth); }
int fluid_synth_noteoff(fluid_synth_t* synth, int chan, int key) { return p_fluid_synth_noteoff(synth, chan, key); }
int fluid_synth_noteon(fluid_synth_t* synth, int chan, int key, int vel) {
  return p_fluid_synth_noteon(synth, chan, key, vel);
}
int fluid_synth_pitch_bend(fluid_synth_t* synth, int chan, int val) {
  return p_fluid_synth_pitch_bend(synth, chan, val);
}
int fluid_synth_pitch_wheel_sens(fluid_synth_t* synth, int chan, int val) {
  return p_fluid_synth_pitch_wheel_sens(synth, chan, val);
}
int fluid_synth_program_change(fluid_synth_t* synth, int chan, int program) {
  return p_fluid_synth_program_change(synth, chan, program);
}
int fluid_synth_reverb_on(fluid_synth_t* synth, int fx_group, int on) {
  return p_fluid_synth_reverb_on(synth, fx_group, on);
}
int fluid_synth_set_chorus_group_depth(fluid_synth_t* synth, int fx_group, double depth_ms) {
  return p_fluid_synth_set_chorus_group_depth(synth, fx_group, depth_ms);
}
int fluid_synth_set_chorus_group_level(fluid_synth_t* synth, int fx_group, double level) {
  return p_fluid_synth_set_chorus_group_level(synth, fx_group, level);
}
int fluid_synth_set_chorus_group_nr(fluid_synth_t* synth, int fx_group, int nr) {
  return p_fluid_synth_set_chorus_group_nr(synth, fx_group, nr);
}
int fluid_synth_set_chorus_group_speed(fluid_synth_t* synth, int fx_group, double speed) {
  return p_fluid_synth_set_chorus_group_speed(synth, fx_group, speed);
}
int fluid_synth_set_chorus_group_type(fluid_synth_t* synth, int fx_group, int type) {
  return p_fluid_synth_set_chorus_group_type(synth, fx_group, type);
}
int fluid_synth_set_interp_method(fluid_synth_t* synth, int chan, int interp_method) {
  return p_fluid_synth_set_interp_method(synth, chan, interp_method);
}
int fluid_synth_set_polyphony(fluid_synth_t* synth, int polyphony) {
  return p_fluid_synth_set_polyphony(synth, polyphony);
}
int fluid_synth_set_reverb_group_damp(fluid_synth_t* synth, int fx_group, double damping) {
  return p_fluid_synth_set_reverb_group_damp(synth, fx_group, damping);
}
int fluid_synth_set_reverb_group_level(fluid_synth_t* synth, int fx_group, double level) {
  return p_fluid_synth_set_reverb_group_level(synth, fx_group, level);
}
int fluid_synth_set_reverb_group_roomsize(fluid_synth_t* synth, int fx_group, double roomsize) {
  return p_fluid_synth_set_reverb_group_roomsize(synth, fx_group, roomsize);
}
int fluid_synth_set_reverb_group_width(fluid_synth_t* synth, int fx_group, double width) {
  return p_fluid_synth_set_reverb_group_width(synth, fx_group, width);
}
int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int reset_presets) {
  return p_fluid_synth_sfload(synth, filename, reset_presets);
}
int fluid_synth_sfunload(fluid_synth_t* synth, int id, int reset_presets) {
  return p_fluid_synth_sfunload(synth, id, reset_presets);
}
int fluid_synth_system_reset(fluid_synth_t* synth) { return p_fluid_synth_system_reset(synth); }
// Buffers, offsets and increments pass through unchanged; the machine renders its two channels
// with offset 0 and increment 1.
int fluid_synth_write_float(fluid_synth_t* synth, int len, void* lout, int loff, int lincr, void* rout, int roff,
                            int rincr) {
  return p_fluid_synth_write_float(synth, len, lout, loff, lincr, rout, roff, rincr);
}
// Settings and synthesizer objects come from the loaded library and go back to it through the
// matching delete forwarders.
fluid_settings_t* new_fluid_settings(void) { return p_new_fluid_settings(); }
fluid_synth_t* new_fluid_synth(fluid_settings_t* settings) { return p_new_fluid_synth(settings); }
}  // extern "C"
