// Processor time per stereo sample of effect machines, measured with the
// calling thread's CPU clock so that other work on a busy machine does not
// count. Same input as `machine-host bench`: full-scale/2 noise in blocks of
// 256 at 44100 Hz.
//
//   effects_cpu_time                      the four modulated effects at their defaults
//   effects_cpu_time MACHINE.so [NAME=VALUE ...]
#include <machine_module.h>
#include <signals.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velk::host;

double threadNs()
{
    timespec t;
    // Reads the CPU time this thread has used, so time spent waiting or in other threads is
    // excluded.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

int parameterIndex(const MachineInstance& m, const std::string& name)
{
    const auto* info = m.info();
    for (int i = 0; i < info->parameter_count; ++i)
        if (name == info->parameters[i]->name)
            return i;
    // A name matching no parameter is read as an index, so "3=40" sets parameter 3; a name that is
    // not a number makes std::stoi throw, which main reports.
    return std::stoi(name);
}

void time(const std::string& path, const std::vector<std::string>& settings)
{
    auto module = std::make_shared<MachineModule>(path);
    MachineInstance m(module, true, 44100);
    std::string label = module->info()->name;
    for (const std::string& s : settings) {
        const size_t eq = s.find('=');
        if (eq == std::string::npos)
            throw std::invalid_argument("expected NAME=VALUE, got " + s);
        // The value is parsed with std::stoi as well, so a value that is not a number also throws.
        m.setParameter(parameterIndex(m, s.substr(0, eq)), std::stoi(s.substr(eq + 1)));
        label += " " + s;
    }
    const Stereo source = signals::noise(44100, 16384.0f, 12345);
    const int block = 256;
    std::vector<float> left(block), right(block);
    // 441,000 stereo samples per round, ten seconds at 44,100 Hz.
    const size_t total = 44100 * 10;
    size_t at = 0;
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        double busy = 0.0;
        for (size_t done = 0; done < total; done += block) {
            for (int i = 0; i < block; ++i) {
                left[i] = source.left[at];
                right[i] = source.right[at];
                // The read position wraps at the end of the source and carries on across blocks
                // and rounds, so each round continues where the last one stopped.
                if (++at == source.size())
                    at = 0;
            }
            // Only process() is timed; copying the block in is left out.
            const double t0 = threadNs();
            m.process(left.data(), right.data(), block);
            busy += threadNs() - t0;
        }
        // The lowest per-sample time of the five rounds is kept, so a round slowed by outside work
        // does not raise the result.
        best = std::min(best, busy / static_cast<double>(total));
    }
    std::printf("  %-52s %8.2f ns per stereo sample\n", label.c_str(), best);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc > 1) {
            // argv[1] is the module, and any further arguments are its NAME=VALUE settings.
            time(argv[1], std::vector<std::string>(argv + 2, argv + argc));
            return 0;
        }
        std::printf("machine CPU time (thread clock, blocks of 256, best of 5 runs of 10 s)\n");
        for (const char* name : {"compressor", "sweep_filter", "phaser", "modulated_delay"})
            time(std::string(VELK_MACHINE_DIR) + "/" + name + ".so", {});
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "effects_cpu_time: %s\n", e.what());
        return 1;
    }
}
