/* A host written in C that knows the machine contract only as record layouts
 * and slot numbers, as an outside host built by another compiler does. It
 * loads a module, binds its own host callback table, and calls every slot it
 * needs through the machine's table of virtual operations.
 *
 *   slot_order_host probe.so reverb.so
 */
#include <dlfcn.h>
#include <math.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* This mirrors the C++ record purely by field order. The host reads module data only through this
   layout, so any mismatch shows up as wrong values in the checks of test_probe. */
typedef struct {
  const char* name;
  const char* description;
  int32_t min_value, max_value, kind, default_value;
} ParameterInfo;

typedef struct {
  int32_t interface_version, machine_type, parameter_count;
  const ParameterInfo* const* parameters;
  const char *name, *short_name, *author, *command_label;
  int32_t columns;
} MachineInfo;

/* Slot is a generic function pointer. Every call casts it back to the slot's exact signature and
   passes the machine as the first argument, in the place of this. */
typedef void (*Slot)(void);
/* The three pointer-sized members match the size that contract_test checks for the machine object. */
typedef struct {
  const Slot* table; /* the table of virtual operations comes first */
  int32_t* values;
  void* host;
} Machine;

/* Our host object: a table pointer first, then whatever the host keeps. */
typedef struct Host {
  /* The table pointer must sit at offset 0, because the machine calls host->ShowMessage and the
     others through whatever pointer it finds there. */
  const Slot* table;
  int32_t rate, bpm, lpb;
  int messages;
  char last_text[64], last_caption[64];
} Host;

static int failures = 0;
/* A failed check is counted and printed with its location and a printf-style message, and
   execution goes on. main turns the count into the exit status. */
#define CHECK(cond, ...)                          \
  do {                                            \
    if (!(cond)) {                                \
      ++failures;                                 \
      printf("FAIL %s:%d: ", __FILE__, __LINE__); \
      printf(__VA_ARGS__);                        \
      printf("\n");                               \
    }                                             \
  } while (0)

/* This is host slot 0. Its first argument is the Host object itself, received in the place of
   this. Texts longer than 63 characters are cut short. */
static int32_t host_show_message(Host* self, const char* text, const char* caption, uint32_t style) {
  ++self->messages;
  snprintf(self->last_text, sizeof self->last_text, "%s", text);
  snprintf(self->last_caption, sizeof self->last_caption, "%s", caption);
  CHECK(style == 0, "machines pass style 0");
  return 0;
}
/* This fills slots 1-4 so that a machine calling any of them is counted as a failure instead of
   jumping through null. */
static void host_reserved(Host* self) {
  (void)self;
  CHECK(0, "a machine called one of the host's own slots 1-4");
}
/* Slots 5-7 answer from the Host fields, which the probe's Prepare reads back. */
static int32_t host_sample_rate(Host* self) { return self->rate; }
static int32_t host_bpm(Host* self) { return self->bpm; }
static int32_t host_lpb(Host* self) { return self->lpb; }

/* The platform's table layout: offset to the top and type information in
 * front of the slots; the object points at slot 0. */
static const Slot host_vtable[10] = {
    NULL,
    NULL,
    (Slot)host_show_message,
    (Slot)host_reserved,
    (Slot)host_reserved,
    (Slot)host_reserved,
    (Slot)host_reserved,
    (Slot)host_sample_rate,
    (Slot)host_bpm,
    (Slot)host_lpb,
};
/* Skipping two entries makes slot 0 host_show_message. The two NULLs fill the offset-to-top and
   type-information positions in front of the slots. */
#define host_table (host_vtable + 2)

/* The machine slots this host uses, by number. */
enum {
  /* The numbers must agree with the order of the machine's virtual operations. The gaps are slots
     this host never calls. */
  kDestroy = 0,
  kPrepare = 1,
  kOnTick = 2,
  kSetParameter = 3,
  kProcess = 4,
  kStopAll = 5,
  kStateSize = 8,
  kOnCommand = 9,
  kReservedB = 11,
  kDescribe = 14,
  kReservedE = 15,
  kTrackEvent = 16
};

/* This is for the slots that take no arguments: Prepare, OnTick, StopAll and OnCommand. */
static void call0(Machine* m, int slot) { ((void (*)(Machine*))m->table[slot])(m); }
/* An odd flag frees the object as well as destroying it. Flag 0 only destroys it in place. */
static void destroy(Machine* m, int32_t flag) { ((void (*)(Machine*, int32_t))m->table[kDestroy])(m, flag); }
static void set_parameter(Machine* m, int32_t i, int32_t v) {
  ((void (*)(Machine*, int32_t, int32_t))m->table[kSetParameter])(m, i, v);
}
static void process(Machine* m, float* l, float* r, int32_t n, int32_t tracks) {
  ((void (*)(Machine*, float*, float*, int32_t, int32_t))m->table[kProcess])(m, l, r, n, tracks);
}
static int32_t state_size(Machine* m) { return ((int32_t(*)(Machine*))m->table[kStateSize])(m); }
static bool describe(Machine* m, char* text, int32_t i, int32_t v) {
  return ((bool (*)(Machine*, char*, int32_t, int32_t))m->table[kDescribe])(m, text, i, v);
}
static void track_event(Machine* m, int32_t t, int32_t n, int32_t ins, int32_t c, int32_t a) {
  ((void (*)(Machine*, int32_t, int32_t, int32_t, int32_t, int32_t))m->table[kTrackEvent])(m, t, n, ins, c, a);
}

typedef struct {
  void* handle;
  const MachineInfo* (*get_info)(void);
  Machine* (*create)(void);
  void (*delete_machine)(Machine*);
} Module;

/* RTLD_NOW resolves every symbol at load, so a broken module fails here. dlsym's result is stored
   through void** to assign a function pointer. DeleteMachine is optional, so it is not required
   for success. */
static int open_module(Module* mod, const char* path) {
  mod->handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!mod->handle) {
    printf("FAIL cannot load %s: %s\n", path, dlerror());
    return 0;
  }
  *(void**)&mod->get_info = dlsym(mod->handle, "GetInfo");
  *(void**)&mod->create = dlsym(mod->handle, "CreateMachine");
  *(void**)&mod->delete_machine = dlsym(mod->handle, "DeleteMachine");
  CHECK(mod->get_info && mod->create, "%s exports GetInfo and CreateMachine", path);
  return mod->get_info && mod->create;
}

/* The host member must still be null after CreateMachine. Binding it here comes before any slot
   that calls the host: Prepare, OnCommand and the destructor. */
static Machine* create_bound(Module* mod, Host* host) {
  Machine* m = mod->create();
  CHECK(m && m->table, "CreateMachine gives an object with a table");
  CHECK(m->host == NULL, "the host member is unset after CreateMachine");
  m->host = host;
  return m;
}

static void test_probe(const char* path) {
  Module mod;
  if (!open_module(&mod, path)) return;
  const MachineInfo* info = mod.get_info();
  /* Two calls must return the same record pointer. */
  CHECK(info == mod.get_info(), "GetInfo returns one record");
  CHECK(info->interface_version == 11 && info->machine_type == 0 && info->parameter_count == 3,
        "probe record: version %d type %d count %d", info->interface_version, info->machine_type,
        info->parameter_count);
  CHECK(strcmp(info->name, "Slot probe") == 0 && strcmp(info->short_name, "Probe") == 0 &&
            strcmp(info->command_label, "Help") == 0 && info->columns == 2,
        "probe texts and columns read through the record layout");
  CHECK(info->parameters[0]->kind == 1 && info->parameters[1]->kind == 2 && info->parameters[1]->max_value == 100 &&
            info->parameters[1]->default_value == 50 && strcmp(info->parameters[2]->name, "Mode") == 0,
        "parameter rows read through the record layout");

  /* A rate of 48000 with 120 bpm and 6 lines per beat lets Prepare's results be told apart: 48000
     and 720. */
  Host host = {host_table, 48000, 120, 6, 0, "", ""};
  Machine* m = create_bound(&mod, &host);
  CHECK(m->values[1] == 50 && m->values[2] == 1, "values start at the defaults");

  call0(m, kPrepare);
  CHECK(m->values[3] == 48000, "Prepare asked SampleRate (slot 5): %d", m->values[3]);
  CHECK(m->values[4] == 720, "Prepare asked slots 6 and 7: %d", m->values[4]);
  CHECK(m->values[8] == 1, "Prepare ran once");

  set_parameter(m, 1, 77);
  CHECK(m->values[1] == 77, "SetParameter (slot 3) stores the value");

  call0(m, kOnTick);
  call0(m, kOnTick);
  CHECK(m->values[7] == 2, "OnTick (slot 2) ran twice: %d", m->values[7]);

  float left[5] = {0}, right[5] = {0};
  process(m, left, right, 5, 17);
  CHECK(left[0] == 77.0f && left[4] == 81.0f && right[2] == 17.0f, "Process (slot 4) got buffers, count and tracks");

  track_event(m, 63, 120, 5, 0x0C, 0x40);
  CHECK(m->values[5] == (63 | 120 << 8 | 5 << 16 | 0x0C << 24) && m->values[6] == 0x40,
        "TrackEvent (slot 16) got track, note, instrument, command and argument");

  char text[64];
  /* Filling the buffer with 'x' makes an untouched buffer visible after a call that answers false. */
  memset(text, 'x', sizeof text);
  CHECK(describe(m, text, 1, 42) && strcmp(text, "42%") == 0, "DescribeParameter (slot 14) wrote \"%.8s\"", text);
  memset(text, 'x', sizeof text);
  CHECK(!describe(m, text, 2, 1) && text[0] == 'x', "DescribeParameter answers false and leaves the buffer");

  CHECK(state_size(m) == 12, "StateSize (slot 8) is 12");
  /* The reserved slots are called with their own signatures to confirm that the base answers
     false. */
  CHECK(!((bool (*)(Machine*, int32_t))m->table[kReservedB])(m, 1), "reserved slot 11 keeps the base answer");
  CHECK(!((bool (*)(Machine*, uint32_t, uint32_t, uint32_t))m->table[kReservedE])(m, 1, 2, 3),
        "reserved slot 15 keeps the base answer");

  call0(m, kOnCommand);
  CHECK(
      host.messages == 1 && strcmp(host.last_text, "probe help") == 0 && strcmp(host.last_caption, "Probe - Help") == 0,
      "OnCommand (slot 9) showed its help through host slot 0");
  /* StopAll is only called. Nothing is checked beyond the call returning. */
  call0(m, kStopAll);

  /* The destructor's "destroyed" message raises the count from 1 to 2. */
  destroy(m, 1);
  CHECK(host.messages == 2 && strcmp(host.last_text, "destroyed") == 0, "slot 0 with flag 1 ran the destructor");

  /* A second machine exercises DeleteMachine. Passing it NULL must show nothing, so only the real
     delete brings the count to 3. */
  Machine* other = create_bound(&mod, &host);
  CHECK(mod.delete_machine != NULL, "the probe exports DeleteMachine");
  if (mod.delete_machine) {
    mod.delete_machine(NULL);
    mod.delete_machine(other);
    CHECK(host.messages == 3, "DeleteMachine destroyed through slot 0");
  }
  dlclose(mod.handle);
}

static void test_reverb(const char* path) {
  Module mod;
  if (!open_module(&mod, path)) return;
  const MachineInfo* info = mod.get_info();
  CHECK(strcmp(info->name, "reverb") == 0 && info->parameter_count == 2 && info->columns == 3 &&
            strcmp(info->command_label, "About") == 0,
        "reverb record");
  CHECK(mod.delete_machine == NULL, "the reverb exports no DeleteMachine");
  /* The reverb is driven at 44100 with its two parameters at 255 and 127. */
  Host host = {host_table, 44100, 125, 4, 0, "", ""};
  Machine* m = create_bound(&mod, &host);
  call0(m, kPrepare);
  set_parameter(m, 0, 255);
  set_parameter(m, 1, 127);
  CHECK(m->values[0] == 255 && m->values[1] == 127, "SetParameter keeps values");

  /* An impulse: the dry sample plus the four combs' input through both
   * all-passes arrives at once; the second all-pass returns it, inverted,
   * after its 74 samples on the left, 77 on the right. */
  enum { N = 100 };
  float left[N] = {0}, right[N] = {0};
  left[0] = right[0] = 1000.0f;
  process(m, left, right, N, 1);
  /* With an impulse of 1000, x is 25, so left[0] should be 1100 and left[74] should be -100. */
  const double x = 1000.0 * 1.0 * 0.025;
  CHECK(fabs(left[0] - (1000.0 + 4 * x)) < 1e-3, "first sample %g", left[0]);
  CHECK(fabs(left[74] - (-4 * x)) < 1e-3, "sample 74 %g", left[74]);
  /* The right channel carries the same values as the left, with the return moved from 74 to 77. */
  CHECK(fabs(right[0] - left[0]) < 1e-6 && fabs(right[77] - left[74]) < 1e-6, "right: %g %g", right[0], right[77]);
  /* Every other sample in the first 100 must be exactly zero. */
  for (int i = 1; i < N; ++i)
    if (i != 74) CHECK(left[i] == 0.0f, "left %d: %g", i, left[i]);
  for (int i = 1; i < N; ++i)
    if (i != 77) CHECK(right[i] == 0.0f, "right %d: %g", i, right[i]);

  char text[8] = "unset";
  CHECK(!describe(m, text, 0, 10) && strcmp(text, "unset") == 0, "the reverb describes nothing");
  CHECK(state_size(m) == 0, "the reverb keeps no state block");
  /* A note event is only passed in, and nothing is checked about it. */
  track_event(m, 0, 60, 0, 0, 0);
  /* With no DeleteMachine, the host frees the reverb itself through slot 0 with flag 1. */
  destroy(m, 1);
  CHECK(host.messages == 0, "the reverb showed no message");
  dlclose(mod.handle);
}

/* The exit status is 2 for wrong usage, 1 if any check failed and 0 otherwise. Both modules are
   tested even when the first one fails. */
int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: slot_order_host probe.so reverb.so\n");
    return 2;
  }
  test_probe(argv[1]);
  test_reverb(argv[2]);
  printf("%s: %d failures\n", failures ? "FAILED" : "PASSED", failures);
  return failures ? 1 : 0;
}
