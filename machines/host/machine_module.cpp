/*
 * Loads a machine module as a shared library and binds its GetInfo, CreateMachine and optional
 * DeleteMachine functions. It can list the module's exported symbols by reading the loaded image.
 * MachineInstance shares ownership of a module, which keeps the library loaded while its machine
 * exists. It points the machine at its own HostContext, which answers host calls and counts them,
 * and it forwards parameter, processing and state calls. The machine is destroyed through
 * DeleteMachine when exported, otherwise through Destroy(1).
 */
#include "machine_module.h"

#include "alloc_counter.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace velk::host {

int32_t HostContext::ShowMessage(const char* text, const char* caption, uint32_t style) {
  ++calls;
  // Null text or caption is stored as an empty string; the message is stored before on_message
  // sees it, and the call always answers 0.
  messages.push_back({text ? text : "", caption ? caption : "", style});
  if (echo_messages) std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
  if (on_message) on_message(messages.back());
  return 0;
}

int32_t HostContext::SampleRate() {
  ++calls;
  // calls counts every host call, while sample_rate_calls and tempo_calls show which queries a
  // machine made.
  ++sample_rate_calls;
  return sample_rate;
}

int32_t HostContext::BeatsPerMinute() {
  ++calls;
  ++tempo_calls;
  return beats_per_minute;
}

int32_t HostContext::LinesPerBeat() {
  ++calls;
  ++tempo_calls;
  return lines_per_beat;
}

namespace {

#if defined(_WIN32)
void* openModule(const std::string& path, std::string* why) {
  // The module's own folder first for anything it loads, as a host does.
  HMODULE h = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!h) {
    char text[256] = "";
    // The system message is used when there is one; trailing line breaks are then stripped from
    // it.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text,
                   sizeof text, nullptr);
    *why = text[0] ? text : "unknown reason";
    while (!why->empty() && (why->back() == '\n' || why->back() == '\r')) why->pop_back();
  }
  // Process must not allocate or lock: watch the module's imports for it.
  if (h) countCallsOfModule(h);
  return reinterpret_cast<void*>(h);
}
void* findSymbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeModule(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* openModule(const std::string& path, std::string* why) {
  // A bare file name would make dlopen search the library path instead.
  std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // A bare name gets "./" so it is loaded from the current folder. RTLD_NOW resolves every import
  // at load, so a missing one fails here, and RTLD_LOCAL keeps the module's symbols away from
  // later loads.
  void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    // dlerror returns the reason for the failed dlopen.
    const char* text = dlerror();
    *why = text ? text : "unknown reason";
  }
  return h;
}
void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void closeModule(void* handle) { dlclose(handle); }
#endif

}  // namespace

MachineModule::MachineModule(const std::string& path) : path_(path) {
  std::string why;
  handle_ = openModule(path, &why);
  if (!handle_) throw std::runtime_error("cannot load " + path + ": " + why);
  get_info_ = reinterpret_cast<pi::GetInfoFunction>(findSymbol(handle_, "GetInfo"));
  create_ = reinterpret_cast<pi::CreateMachineFunction>(findSymbol(handle_, "CreateMachine"));
  delete_ = reinterpret_cast<pi::DeleteMachineFunction>(findSymbol(handle_, "DeleteMachine"));
  // The handle is closed and cleared before throwing, because the destructor does not run for a
  // constructor that throws.
  if (!get_info_ || !create_) {
    closeModule(handle_);
    handle_ = nullptr;
    throw std::runtime_error(path + " is not a machine: it lacks " +
                             std::string(get_info_ ? "CreateMachine" : "GetInfo"));
  }
  // GetInfo is called once at load, so a module that describes nothing is rejected before any
  // instance is made.
  if (!get_info_()) {
    closeModule(handle_);
    handle_ = nullptr;
    throw std::runtime_error(path + ": GetInfo returned no description");
  }
}

MachineModule::~MachineModule() {
  if (handle_) closeModule(handle_);
}

void MachineModule::destroy(pi::CMachineInterface* machine) const {
  if (!machine) return;
  // DeleteMachine, when exported, takes precedence over the machine's own Destroy.
  if (delete_)
    delete_(machine);
  else
    machine->Destroy(1);
}

#if defined(_WIN32)
std::vector<std::string> MachineModule::exportedSymbols() const {
  // The names in the loaded image's export directory: what a host can bind to.
  std::vector<std::string> names;
  const auto* base = static_cast<const unsigned char*>(handle_);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (!base || dos->e_magic != IMAGE_DOS_SIGNATURE) return names;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (!dir.VirtualAddress || !dir.Size) return names;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  // AddressOfNames and each name entry are offsets from the image base, so base is added to both.
  const auto* name_rvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    names.emplace_back(reinterpret_cast<const char*>(base + name_rvas[i]));
  return names;
}
#else
std::vector<std::string> MachineModule::exportedSymbols() const {
  // Walk the module's dynamic symbol table: defined, global or weak symbols
  // are what an outside host could bind to.
  std::vector<std::string> names;
  link_map* map = nullptr;
  // The link map's l_ld points at the module's dynamic section.
  if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || !map) return names;
  const ElfW(Sym)* symtab = nullptr;
  const char* strtab = nullptr;
  size_t count = 0;
  const ElfW(Word)* gnu_hash = nullptr;
  for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
    switch (d->d_tag) {
      case DT_SYMTAB:
        symtab = reinterpret_cast<const ElfW(Sym)*>(d->d_un.d_ptr);
        break;
      case DT_STRTAB:
        strtab = reinterpret_cast<const char*>(d->d_un.d_ptr);
        break;
      case DT_HASH:
        // The second word of the SysV hash table is nchain, which equals the number of dynamic
        // symbols.
        count = reinterpret_cast<const ElfW(Word)*>(d->d_un.d_ptr)[1];
        break;
      case DT_GNU_HASH:
        gnu_hash = reinterpret_cast<const ElfW(Word)*>(d->d_un.d_ptr);
        break;
      default:
        break;
    }
  }
  if (!symtab || !strtab) return names;
  if (count == 0 && gnu_hash) {
    // The GNU hash table does not store the symbol count: find the last
    // symbol through the highest bucket and its chain.
    const ElfW(Word) nbuckets = gnu_hash[0], symoffset = gnu_hash[1], bloom = gnu_hash[2];
    // The GNU hash table holds nbuckets, symoffset, the bloom size and a shift, then the bloom
    // words (each the size of an address), then the buckets, then one chain word per hashed
    // symbol.
    const ElfW(Word)* buckets =
        reinterpret_cast<const ElfW(Word)*>(reinterpret_cast<const ElfW(Addr)*>(gnu_hash + 4) + bloom);
    const ElfW(Word)* chain = buckets + nbuckets;
    ElfW(Word) last = 0;
    for (ElfW(Word) i = 0; i < nbuckets; ++i) last = std::max(last, buckets[i]);
    // The highest bucket's chain ends at an entry with its low bit set. For example, with
    // symoffset 5 and the highest bucket at 9, where only the entry for symbol 10 has that bit,
    // the count becomes 11.
    if (last >= symoffset) {
      while (!(chain[last - symoffset] & 1)) ++last;
      count = last + 1;
    } else {
      // No bucket reaches past symoffset, so only the unhashed first symoffset symbols exist.
      count = symoffset;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    const ElfW(Sym)& s = symtab[i];
    int bind = ELF64_ST_BIND(s.st_info);
    // Undefined (imported) and unnamed symbols are skipped.
    if (s.st_shndx == SHN_UNDEF || s.st_name == 0) continue;
    if (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE) continue;
    // Hidden and internal symbols cannot be bound from outside the module.
    if (ELF64_ST_VISIBILITY(s.st_other) != STV_DEFAULT && ELF64_ST_VISIBILITY(s.st_other) != STV_PROTECTED) continue;
    names.emplace_back(strtab + s.st_name);
  }
  return names;
}
#endif

MachineInstance::MachineInstance(std::shared_ptr<MachineModule> module, bool prepare, int32_t sample_rate)
    : module_(std::move(module)) {
  host_.sample_rate = sample_rate;
  // host is assigned only after CreateMachine returns; Prepare, when requested, runs with it set.
  machine_ = module_->createFunction()();
  if (!machine_) throw std::runtime_error(module_->path() + ": CreateMachine returned null");
  machine_->host = &host_;
  if (prepare) machine_->Prepare();
}

MachineInstance::~MachineInstance() { module_->destroy(machine_); }

void MachineInstance::prepare() { machine_->Prepare(); }

void MachineInstance::setParameter(int index, int32_t value) { machine_->SetParameter(index, value); }

void MachineInstance::setDefaults() {
  const pi::MachineInfo* mi = info();
  for (int i = 0; i < mi->parameter_count; ++i) {
    const pi::ParameterInfo* p = mi->parameters[i];
    if (p->kind == pi::kParameterValue && p->max_value > p->min_value) setParameter(i, p->default_value);
  }
}

void MachineInstance::processBlocks(std::vector<float>& left, std::vector<float>& right, int block, int tracks) {
  // Only the length of the shorter channel is processed.
  const size_t n = std::min(left.size(), right.size());
  for (size_t at = 0; at < n;) {
    // The last block is shorter: 1000 samples in blocks of 256 give 256, 256, 256 and 232.
    int count = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), n - at));
    machine_->Process(left.data() + at, right.data() + at, count, tracks);
    at += static_cast<size_t>(count);
  }
}

std::vector<uint8_t> MachineInstance::saveState() {
  int32_t size = machine_->StateSize();
  // A zero or negative StateSize gives an empty block, and SaveState is not called.
  std::vector<uint8_t> data(static_cast<size_t>(std::max(size, 0)));
  if (size > 0) machine_->SaveState(data.data());
  return data;
}

void MachineInstance::loadState(const std::vector<uint8_t>& data) {
  if (data.empty()) return;
  // A machine reads StateSize bytes whatever the block holds: a shorter block
  // from outside is handed over zero-filled to that size, so the machine sees
  // damage it can refuse instead of reading past the block.
  const int32_t size = machine_->StateSize();
  if (size <= 0) return;
  if (data.size() >= static_cast<size_t>(size)) {
    machine_->LoadState(data.data());
    return;
  }
  std::vector<uint8_t> block(static_cast<size_t>(size), 0);
  std::copy(data.begin(), data.end(), block.begin());
  machine_->LoadState(block.data());
}

std::string MachineInstance::describe(int index, int32_t value, bool* answered) {
  char text[256];
  std::memset(text, 0, sizeof text);
  bool ok = machine_->DescribeParameter(text, index, value);
  if (answered) *answered = ok;
  // On refusal the text is dropped and *answered is false.
  if (!ok) return {};
  // Ends the string even if the machine filled all 256 bytes.
  text[sizeof text - 1] = 0;
  return text;
}

}  // namespace velk::host
