// The library's own cost for the notes `machine-host bench --voices N` plays
// through the SoundFont player: the same synthesizer settings, the same note
// starts and releases at the same samples, the same blocks cut at the same
// line starts; only the library's rendering call is timed.
//
// That schedule puts every track on channel 0 with keys that collide, so
// fewer notes sound than tracks play. With --distinct every track holds a key
// of its own (36 + track) for the whole run, so N notes really sound.
//
// With --machine PATH the player module runs the same notes in the same
// process, block by block in turn with the library, so that both see the
// same load on a busy machine; the ratio of the two is the wrapper's cost.
#include <file_open_dialog.h>
#include <machine_module.h>

#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void quiet(int, const char*, void*)
{
}

int usage()
{
    std::fprintf(
        stderr,
        "usage: soundfont_reference SOUNDFONT [--voices N] [--seconds S] [--program P] [--polyphony N]\n"
        "                           [--machine PATH] [--distinct 1]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const char* soundfont = argv[1];
    int voices = 8, program = 0;
    double seconds = 60.0;
    std::string machine_path;
    bool distinct = false;
    int polyphony = 128;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--voices"))
            voices = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--program"))
            program = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--machine"))
            machine_path = argv[i + 1];
        else if (!std::strcmp(argv[i], "--distinct"))
            distinct = std::atoi(argv[i + 1]) != 0;
        else if (!std::strcmp(argv[i], "--polyphony"))
            polyphony = std::atoi(argv[i + 1]);
        else
            return usage();
    }
    if (voices < 1 || voices > 64 || seconds <= 0 || polyphony < 1 || polyphony > 256)
        return usage();
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, quiet, nullptr);

    const int rate = 44100, block = 256, bpm = 125, lpb = 4;
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setint(settings, "synth.polyphony", polyphony);
    fluid_settings_setint(settings, "synth.midi-channels", 64);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    auto makeSynth = [&]() -> fluid_synth_t* {
        fluid_synth_t* s = new_fluid_synth(settings);
        fluid_synth_set_interp_method(s, -1, FLUID_INTERP_4THORDER);
        fluid_synth_reverb_on(s, -1, 0);
        fluid_synth_chorus_on(s, -1, 0);
        if (fluid_synth_sfload(s, soundfont, 1) == FLUID_FAILED) {
            std::fprintf(stderr, "soundfont_reference: cannot load %s\n", soundfont);
            std::exit(1);
        }
        fluid_synth_program_change(s, 0, program);
        return s;
    };
    fluid_synth_t* synth = makeSynth();
    // Asking a synthesizer for its voice count between renders changes which
    // voices it later steals, so a third one, never timed, is the one asked;
    // only beside the player, where both timed ones share its cache traffic.
    fluid_synth_t* counter = machine_path.empty() ? nullptr : makeSynth();

    // The player, set up as `machine-host bench --open SOUNDFONT --set Program=P` sets it up.
    std::unique_ptr<velk::host::MachineInstance> player;
    if (!machine_path.empty()) {
        auto module = std::make_shared<velk::host::MachineModule>(machine_path);
        player = std::make_unique<velk::host::MachineInstance>(module, true, rate);
        velk::host::setFileOpenAnswerer(velk::host::answerWith(soundfont));
        player->machine()->OnCommand();
        velk::host::setFileOpenAnswerer({});
        if (!player->host().messages.empty()) {
            std::fprintf(stderr, "soundfont_reference: %s\n", player->host().messages[0].text.c_str());
            return 1;
        }
        player->setParameter(3, program);
        player->setParameter(7, polyphony);
    }
    std::vector<float> player_left(block), player_right(block);
    double player_ns = 0.0, difference = 0.0;
    // Per block, ns per sample: on a shared machine the median shrugs off the
    // blocks during which the process was preempted.
    std::vector<double> library_blocks, player_blocks;
    long blocks = 0;
    double voice_sum = 0.0;

    const size_t total = static_cast<size_t>(seconds * rate);
    const long line = std::max(1L, std::lround(rate * 60.0 / (bpm * lpb)));
    std::vector<float> left(block), right(block), count_left(block), count_right(block);
    std::vector<int> held(64, -1);
    double busy_ns = 0.0, sink = 0.0;
    size_t done = 0, in_line = 0;
    long line_no = 0;
    while (done < total) {
        if (in_line == 0 && line_no++ % 16 == 0)
            for (int t = 0; t < voices; ++t) {
                // One note per track on channel 0; a new one releases the track's last.
                const int key = distinct ? 36 + t : 36 + (t * 7 + static_cast<int>(line_no)) % 48;
                if (held[t] >= 0)
                    fluid_synth_noteoff(synth, 0, held[t]);
                fluid_synth_noteon(synth, 0, key, 127);
                if (counter && held[t] >= 0)
                    fluid_synth_noteoff(counter, 0, held[t]);
                if (counter)
                    fluid_synth_noteon(counter, 0, key, 127);
                held[t] = key;
                if (player)
                    player->trackEvent(t, key);
            }
        size_t n = std::min({static_cast<size_t>(block), total - done, static_cast<size_t>(line) - in_line});
        auto renderLibrary = [&] {
            auto t0 = std::chrono::steady_clock::now();
            fluid_synth_write_float(synth, static_cast<int>(n), left.data(), 0, 1, right.data(), 0, 1);
            auto t1 = std::chrono::steady_clock::now();
            const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
            busy_ns += ns;
            library_blocks.push_back(ns / static_cast<double>(n));
        };
        auto renderPlayer = [&] {
            player->tick();
            auto t0 = std::chrono::steady_clock::now();
            player->process(player_left.data(), player_right.data(), static_cast<int>(n));
            auto t1 = std::chrono::steady_clock::now();
            const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
            player_ns += ns;
            player_blocks.push_back(ns / static_cast<double>(n));
        };
        // Whichever runs second finds the caches filled with the other's data:
        // take turns at going first.
        if (!player) {
            renderLibrary();
        } else if (blocks++ % 2 == 0) {
            renderLibrary();
            renderPlayer();
        } else {
            renderPlayer();
            renderLibrary();
        }
        sink += left[0];
        if (counter) {
            fluid_synth_write_float(counter, static_cast<int>(n), count_left.data(), 0, 1, count_right.data(),
                                    0, 1);
            voice_sum += fluid_synth_get_active_voice_count(counter);
        }
        if (player)
            for (size_t i = 0; i < n; ++i)
                difference = std::max({difference, std::fabs(player_left[i] - left[i] * 32767.0),
                                       std::fabs(player_right[i] - right[i] * 32767.0)});
        done += n;
        in_line += n;
        if (in_line >= static_cast<size_t>(line))
            in_line = 0;
    }
    const double per_sample = busy_ns / static_cast<double>(total);
    if (counter)
        std::printf("%s, %d tracks: on average %.1f of the library's voices sounding (polyphony %d)\n",
                    distinct ? "distinct keys held" : "machine-host bench's notes", voices,
                    voice_sum / static_cast<double>(library_blocks.size()), polyphony);
    std::printf("%-20s %10.2f ns per stereo sample (blocks of %d, %.0f s at %d Hz, %.0fx real time), "
                "%.2f ns per voice per sample with %d voices\n",
                "library alone", per_sample, block, seconds, rate, 1e9 / (per_sample * rate),
                per_sample / voices, voices);
    if (player) {
        auto median = [](std::vector<double> v) {
            std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        const double lib_median = median(library_blocks), player_median = median(player_blocks);
        std::printf("%-20s %10.2f ns per stereo sample, median of %zu blocks\n", "library, same run",
                    lib_median, library_blocks.size());
        std::printf("%-20s %10.2f ns per stereo sample, median of %zu blocks; player / library = %.3f\n",
                    "player, same run", player_median, player_blocks.size(), player_median / lib_median);
        const double player_per_sample = player_ns / static_cast<double>(total);
        std::printf("%-20s %10.2f ns per stereo sample in turn with the library (mean), %.2f ns per voice "
                    "per sample; "
                    "player / library = %.3f; outputs differ by at most %g\n",
                    "player, same run", player_per_sample, player_per_sample / voices,
                    player_per_sample / per_sample, difference);
    }
    if (!std::isfinite(sink))
        std::fprintf(stderr, "warning: non-finite output\n");
    if (counter)
        delete_fluid_synth(counter);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return 0;
}
