// Windows: the synthesis library is not linked but loaded when the first
// machine prepares, so the module loads (and says what is missing) on a
// system without it. Each function the machine calls is defined here with the
// library's own prototype and forwards to the library's export of that name.
#include "library_win32.h"

#include <fluidsynth.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

void (*p_delete_fluid_settings)(fluid_settings_t *settings);
void (*p_delete_fluid_synth)(fluid_synth_t *synth);
int (*p_fluid_is_soundfont)(const char *filename);
int (*p_fluid_preset_get_banknum)(fluid_preset_t *preset);
const char * (*p_fluid_preset_get_name)(fluid_preset_t *preset);
int (*p_fluid_preset_get_num)(fluid_preset_t *preset);
fluid_log_function_t (*p_fluid_set_log_function)(int level, fluid_log_function_t fun, void *data);
int (*p_fluid_settings_getnum_range)(fluid_settings_t *settings, const char *name, double *min, double *max);
int (*p_fluid_settings_setint)(fluid_settings_t *settings, const char *name, int val);
int (*p_fluid_settings_setnum)(fluid_settings_t *settings, const char *name, double val);
int (*p_fluid_synth_all_sounds_off)(fluid_synth_t *synth, int chan);
int (*p_fluid_synth_bank_select)(fluid_synth_t *synth, int chan, int bank);
int (*p_fluid_synth_chorus_on)(fluid_synth_t *synth, int fx_group, int on);
fluid_preset_t * (*p_fluid_synth_get_channel_preset)(fluid_synth_t *synth, int chan);
int (*p_fluid_synth_get_polyphony)(fluid_synth_t *synth);
int (*p_fluid_synth_noteoff)(fluid_synth_t *synth, int chan, int key);
int (*p_fluid_synth_noteon)(fluid_synth_t *synth, int chan, int key, int vel);
int (*p_fluid_synth_pitch_bend)(fluid_synth_t *synth, int chan, int val);
int (*p_fluid_synth_pitch_wheel_sens)(fluid_synth_t *synth, int chan, int val);
int (*p_fluid_synth_program_change)(fluid_synth_t *synth, int chan, int program);
int (*p_fluid_synth_reverb_on)(fluid_synth_t *synth, int fx_group, int on);
int (*p_fluid_synth_set_chorus_group_depth)(fluid_synth_t *synth, int fx_group, double depth_ms);
int (*p_fluid_synth_set_chorus_group_level)(fluid_synth_t *synth, int fx_group, double level);
int (*p_fluid_synth_set_chorus_group_nr)(fluid_synth_t *synth, int fx_group, int nr);
int (*p_fluid_synth_set_chorus_group_speed)(fluid_synth_t *synth, int fx_group, double speed);
int (*p_fluid_synth_set_chorus_group_type)(fluid_synth_t *synth, int fx_group, int type);
int (*p_fluid_synth_set_interp_method)(fluid_synth_t *synth, int chan, int interp_method);
int (*p_fluid_synth_set_polyphony)(fluid_synth_t *synth, int polyphony);
int (*p_fluid_synth_set_reverb_group_damp)(fluid_synth_t *synth, int fx_group, double damping);
int (*p_fluid_synth_set_reverb_group_level)(fluid_synth_t *synth, int fx_group, double level);
int (*p_fluid_synth_set_reverb_group_roomsize)(fluid_synth_t *synth, int fx_group, double roomsize);
int (*p_fluid_synth_set_reverb_group_width)(fluid_synth_t *synth, int fx_group, double width);
int (*p_fluid_synth_sfload)(fluid_synth_t *synth, const char *filename, int reset_presets);
int (*p_fluid_synth_sfunload)(fluid_synth_t *synth, int id, int reset_presets);
int (*p_fluid_synth_system_reset)(fluid_synth_t *synth);
int (*p_fluid_synth_write_float)(fluid_synth_t *synth, int len, void *lout, int loff, int lincr, void *rout, int roff, int rincr);
fluid_settings_t * (*p_new_fluid_settings)(void);
fluid_synth_t * (*p_new_fluid_synth)(fluid_settings_t *settings);

struct Entry {
  const char* name;
  void** slot;
};

const Entry kEntries[] = {
    {"delete_fluid_settings", reinterpret_cast<void**>(&p_delete_fluid_settings)},
    {"delete_fluid_synth", reinterpret_cast<void**>(&p_delete_fluid_synth)},
    {"fluid_is_soundfont", reinterpret_cast<void**>(&p_fluid_is_soundfont)},
    {"fluid_preset_get_banknum", reinterpret_cast<void**>(&p_fluid_preset_get_banknum)},
    {"fluid_preset_get_name", reinterpret_cast<void**>(&p_fluid_preset_get_name)},
    {"fluid_preset_get_num", reinterpret_cast<void**>(&p_fluid_preset_get_num)},
    {"fluid_set_log_function", reinterpret_cast<void**>(&p_fluid_set_log_function)},
    {"fluid_settings_getnum_range", reinterpret_cast<void**>(&p_fluid_settings_getnum_range)},
    {"fluid_settings_setint", reinterpret_cast<void**>(&p_fluid_settings_setint)},
    {"fluid_settings_setnum", reinterpret_cast<void**>(&p_fluid_settings_setnum)},
    {"fluid_synth_all_sounds_off", reinterpret_cast<void**>(&p_fluid_synth_all_sounds_off)},
    {"fluid_synth_bank_select", reinterpret_cast<void**>(&p_fluid_synth_bank_select)},
    {"fluid_synth_chorus_on", reinterpret_cast<void**>(&p_fluid_synth_chorus_on)},
    {"fluid_synth_get_channel_preset", reinterpret_cast<void**>(&p_fluid_synth_get_channel_preset)},
    {"fluid_synth_get_polyphony", reinterpret_cast<void**>(&p_fluid_synth_get_polyphony)},
    {"fluid_synth_noteoff", reinterpret_cast<void**>(&p_fluid_synth_noteoff)},
    {"fluid_synth_noteon", reinterpret_cast<void**>(&p_fluid_synth_noteon)},
    {"fluid_synth_pitch_bend", reinterpret_cast<void**>(&p_fluid_synth_pitch_bend)},
    {"fluid_synth_pitch_wheel_sens", reinterpret_cast<void**>(&p_fluid_synth_pitch_wheel_sens)},
    {"fluid_synth_program_change", reinterpret_cast<void**>(&p_fluid_synth_program_change)},
    {"fluid_synth_reverb_on", reinterpret_cast<void**>(&p_fluid_synth_reverb_on)},
    {"fluid_synth_set_chorus_group_depth", reinterpret_cast<void**>(&p_fluid_synth_set_chorus_group_depth)},
    {"fluid_synth_set_chorus_group_level", reinterpret_cast<void**>(&p_fluid_synth_set_chorus_group_level)},
    {"fluid_synth_set_chorus_group_nr", reinterpret_cast<void**>(&p_fluid_synth_set_chorus_group_nr)},
    {"fluid_synth_set_chorus_group_speed", reinterpret_cast<void**>(&p_fluid_synth_set_chorus_group_speed)},
    {"fluid_synth_set_chorus_group_type", reinterpret_cast<void**>(&p_fluid_synth_set_chorus_group_type)},
    {"fluid_synth_set_interp_method", reinterpret_cast<void**>(&p_fluid_synth_set_interp_method)},
    {"fluid_synth_set_polyphony", reinterpret_cast<void**>(&p_fluid_synth_set_polyphony)},
    {"fluid_synth_set_reverb_group_damp", reinterpret_cast<void**>(&p_fluid_synth_set_reverb_group_damp)},
    {"fluid_synth_set_reverb_group_level", reinterpret_cast<void**>(&p_fluid_synth_set_reverb_group_level)},
    {"fluid_synth_set_reverb_group_roomsize", reinterpret_cast<void**>(&p_fluid_synth_set_reverb_group_roomsize)},
    {"fluid_synth_set_reverb_group_width", reinterpret_cast<void**>(&p_fluid_synth_set_reverb_group_width)},
    {"fluid_synth_sfload", reinterpret_cast<void**>(&p_fluid_synth_sfload)},
    {"fluid_synth_sfunload", reinterpret_cast<void**>(&p_fluid_synth_sfunload)},
    {"fluid_synth_system_reset", reinterpret_cast<void**>(&p_fluid_synth_system_reset)},
    {"fluid_synth_write_float", reinterpret_cast<void**>(&p_fluid_synth_write_float)},
    {"new_fluid_settings", reinterpret_cast<void**>(&p_new_fluid_settings)},
    {"new_fluid_synth", reinterpret_cast<void**>(&p_new_fluid_synth)},
};

// The names the library's Windows builds carry, newest first.
const char* const kLibraryNames[] = {"libfluidsynth-3.dll", "libfluidsynth-2.dll", "fluidsynth.dll"};

bool loadLibrary() {
  for (const char* name : kLibraryNames) {
    // Never freed: the library's threads must not outlive its code.
    HMODULE library = LoadLibraryA(name);
    if (!library) continue;
    bool complete = true;
    for (const Entry& e : kEntries) {
      *e.slot = reinterpret_cast<void*>(GetProcAddress(library, e.name));
      complete = complete && *e.slot;
    }
    if (complete) return true;
    for (const Entry& e : kEntries) *e.slot = nullptr;
  }
  return false;
}

}  // namespace

namespace velk::soundfont_player {

const char* synthesisLibraryName() { return kLibraryNames[0]; }

bool synthesisLibraryLoaded() {
  // Machines on different threads may get here together.
  static const bool loaded = loadLibrary();
  return loaded;
}

}  // namespace velk::soundfont_player

extern "C" {
void delete_fluid_settings(fluid_settings_t *settings) { p_delete_fluid_settings(settings); }
void delete_fluid_synth(fluid_synth_t *synth) { p_delete_fluid_synth(synth); }
int fluid_is_soundfont(const char *filename) { return p_fluid_is_soundfont(filename); }
int fluid_preset_get_banknum(fluid_preset_t *preset) { return p_fluid_preset_get_banknum(preset); }
const char *fluid_preset_get_name(fluid_preset_t *preset) { return p_fluid_preset_get_name(preset); }
int fluid_preset_get_num(fluid_preset_t *preset) { return p_fluid_preset_get_num(preset); }
fluid_log_function_t fluid_set_log_function(int level, fluid_log_function_t fun, void *data) { return p_fluid_set_log_function(level, fun, data); }
int fluid_settings_getnum_range(fluid_settings_t *settings, const char *name, double *min, double *max) { return p_fluid_settings_getnum_range(settings, name, min, max); }
int fluid_settings_setint(fluid_settings_t *settings, const char *name, int val) { return p_fluid_settings_setint(settings, name, val); }
int fluid_settings_setnum(fluid_settings_t *settings, const char *name, double val) { return p_fluid_settings_setnum(settings, name, val); }
int fluid_synth_all_sounds_off(fluid_synth_t *synth, int chan) { return p_fluid_synth_all_sounds_off(synth, chan); }
int fluid_synth_bank_select(fluid_synth_t *synth, int chan, int bank) { return p_fluid_synth_bank_select(synth, chan, bank); }
int fluid_synth_chorus_on(fluid_synth_t *synth, int fx_group, int on) { return p_fluid_synth_chorus_on(synth, fx_group, on); }
fluid_preset_t *fluid_synth_get_channel_preset(fluid_synth_t *synth, int chan) { return p_fluid_synth_get_channel_preset(synth, chan); }
int fluid_synth_get_polyphony(fluid_synth_t *synth) { return p_fluid_synth_get_polyphony(synth); }
int fluid_synth_noteoff(fluid_synth_t *synth, int chan, int key) { return p_fluid_synth_noteoff(synth, chan, key); }
int fluid_synth_noteon(fluid_synth_t *synth, int chan, int key, int vel) { return p_fluid_synth_noteon(synth, chan, key, vel); }
int fluid_synth_pitch_bend(fluid_synth_t *synth, int chan, int val) { return p_fluid_synth_pitch_bend(synth, chan, val); }
int fluid_synth_pitch_wheel_sens(fluid_synth_t *synth, int chan, int val) { return p_fluid_synth_pitch_wheel_sens(synth, chan, val); }
int fluid_synth_program_change(fluid_synth_t *synth, int chan, int program) { return p_fluid_synth_program_change(synth, chan, program); }
int fluid_synth_reverb_on(fluid_synth_t *synth, int fx_group, int on) { return p_fluid_synth_reverb_on(synth, fx_group, on); }
int fluid_synth_set_chorus_group_depth(fluid_synth_t *synth, int fx_group, double depth_ms) { return p_fluid_synth_set_chorus_group_depth(synth, fx_group, depth_ms); }
int fluid_synth_set_chorus_group_level(fluid_synth_t *synth, int fx_group, double level) { return p_fluid_synth_set_chorus_group_level(synth, fx_group, level); }
int fluid_synth_set_chorus_group_nr(fluid_synth_t *synth, int fx_group, int nr) { return p_fluid_synth_set_chorus_group_nr(synth, fx_group, nr); }
int fluid_synth_set_chorus_group_speed(fluid_synth_t *synth, int fx_group, double speed) { return p_fluid_synth_set_chorus_group_speed(synth, fx_group, speed); }
int fluid_synth_set_chorus_group_type(fluid_synth_t *synth, int fx_group, int type) { return p_fluid_synth_set_chorus_group_type(synth, fx_group, type); }
int fluid_synth_set_interp_method(fluid_synth_t *synth, int chan, int interp_method) { return p_fluid_synth_set_interp_method(synth, chan, interp_method); }
int fluid_synth_set_polyphony(fluid_synth_t *synth, int polyphony) { return p_fluid_synth_set_polyphony(synth, polyphony); }
int fluid_synth_set_reverb_group_damp(fluid_synth_t *synth, int fx_group, double damping) { return p_fluid_synth_set_reverb_group_damp(synth, fx_group, damping); }
int fluid_synth_set_reverb_group_level(fluid_synth_t *synth, int fx_group, double level) { return p_fluid_synth_set_reverb_group_level(synth, fx_group, level); }
int fluid_synth_set_reverb_group_roomsize(fluid_synth_t *synth, int fx_group, double roomsize) { return p_fluid_synth_set_reverb_group_roomsize(synth, fx_group, roomsize); }
int fluid_synth_set_reverb_group_width(fluid_synth_t *synth, int fx_group, double width) { return p_fluid_synth_set_reverb_group_width(synth, fx_group, width); }
int fluid_synth_sfload(fluid_synth_t *synth, const char *filename, int reset_presets) { return p_fluid_synth_sfload(synth, filename, reset_presets); }
int fluid_synth_sfunload(fluid_synth_t *synth, int id, int reset_presets) { return p_fluid_synth_sfunload(synth, id, reset_presets); }
int fluid_synth_system_reset(fluid_synth_t *synth) { return p_fluid_synth_system_reset(synth); }
int fluid_synth_write_float(fluid_synth_t *synth, int len, void *lout, int loff, int lincr, void *rout, int roff, int rincr) { return p_fluid_synth_write_float(synth, len, lout, loff, lincr, rout, roff, rincr); }
fluid_settings_t *new_fluid_settings(void) { return p_new_fluid_settings(); }
fluid_synth_t *new_fluid_synth(fluid_settings_t *settings) { return p_new_fluid_synth(settings); }
}  // extern "C"
