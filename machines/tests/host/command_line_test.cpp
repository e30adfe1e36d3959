// machine-host's command-line conventions: help and version on standard
// output with status 0, usage faults as one line on standard error with
// status 2, failures of the work with status 1; what a render writes.
#include "host/testkit.h"
#include "host/validation_file.h"
#include "host/wav_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

using namespace velk::testkit;

namespace {

struct ToolRun {
  int status = -1;
  std::string out, err;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs machine-host through the shell with its standard output read over the pipe and its standard
// error sent to a fixed file in the temp directory. Every call overwrites that file, so runs must
// not overlap. The arguments are split by the shell on whitespace.
ToolRun run(const std::string& args) {
  const std::string err_path = testing::TempDir() + "/machine_host_stderr.txt";
  ToolRun r;
  FILE* p = popen((std::string(MACHINE_HOST_EXE) + " " + args + " 2>" + err_path).c_str(), "r");
  char buf[4096];
  while (p && fgets(buf, sizeof buf, p)) r.out += buf;
  // pclose gives a wait status, not an exit code. A failed popen, or a tool ended by a signal,
  // comes out as status -1, which matches no case.
  const int s = p ? pclose(p) : -1;
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  // Read only after pclose, so the tool has exited and its standard error is complete.
  r.err = slurp(err_path);
  return r;
}

// With no newline, find gives npos and substr returns the whole text, so output without a trailing
// newline still yields its line.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Each case gives the expected exit status, the stream its first line is checked on, and a
// fragment that line must contain. Usage faults expect 2, failures of the work expect 1, and
// success expects 0.
TEST(CommandLine, StatusAndFirstLine) {
  const std::string reverb = machinePath("reverb"), wav = testing::TempDir() + "/cli_table.wav";
  struct Case {
    std::string args;
    int status;
    bool on_stdout;     // where the first line is
    std::string first;  // text the first line contains
  };
  const Case cases[] = {
      {"--help", 0, true, "Loads a machine module"},
      {"-h", 0, true, "Loads a machine module"},
      {"--version", 0, true, "machine-host 1."},
      {"render --help", 0, true, "Run audio or a pattern of notes"},
      {"validate -h", 0, true, "Check the machine against the contract"},
      {"", 2, false, "machine-host: no command given (try 'machine-host --help')"},
      {"frobnicate " + reverb, 2, false, "machine-host: unknown command 'frobnicate'"},
      {"render " + reverb + " -o " + wav + " --secnds 4", 2, false,
       "machine-host render: unknown option '--secnds' (try 'machine-host render --help')"},
      {"render " + reverb + " -o " + wav + " --seconds x", 2, false,
       "--seconds: takes a number from 0.001 to 3600, not 'x'"},
      {"render " + reverb + " -o " + wav + " --rate 10", 2, false, "--rate: takes a whole number from 1000 to 768000"},
      {"render " + reverb + " -o " + wav + " --signal hum", 2, false, "--signal"},
      {"render " + reverb + " -o " + wav + " --tail soon", 2, false, "--tail takes seconds from 0 to 3600 or \"auto\""},
      {"render " + reverb, 2, false, "--output is required"},
      {"render " + reverb + " -o " + wav + " --set Amount=256", 2, false, "Amount takes 0..255, not 256"},
      {"render " + reverb + " -o " + wav + " --set Nothing=1", 2, false, "no parameter \"Nothing\""},
      {"render " + reverb + " -o " + wav + " --pattern-text X-4", 2, false, "--pattern-text: "},
      {"info", 2, false, "MACHINE is required"},
      {"info /nonexistent/reverb.so", 1, false, "machine-host info: cannot load /nonexistent/reverb.so"},
      {"render " + reverb + " -o " + wav + " --input /nonexistent.wav", 1, false, "cannot read /nonexistent.wav"},
      {"render " + reverb + " -o /nonexistent/out.wav --seconds 0.1", 1, false, "cannot write /nonexistent/out.wav"},
      {"info " + reverb, 0, true, "name:"},
      {"render --set Amount=0 " + reverb + " -o " + wav + " --seconds 0.1 --tail 0 --set=Damp=2", 0, true,
       "peak 0.500 of full scale"},
      {"render " + reverb + " -o " + wav + " --seconds 0.1 --tail 0", 0, true,
       wav + ": 0.10 s (4410 samples) at 44100 Hz, peak 0.525 of full scale (-5.6 dBFS)"},
  };
  for (const Case& c : cases) {
    // Adds the arguments to every failure reported inside this iteration, since the cases
    // otherwise look alike.
    SCOPED_TRACE(c.args);
    const ToolRun r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string line = firstLine(c.on_stdout ? r.out : r.err);
    // A substring match, so a case can give a whole message, a prefix such as "--signal", or text
    // from the middle of the line.
    EXPECT_NE(line.find(c.first), std::string::npos) << line;
    // Status 0 requires empty standard error. Any other status requires exactly one newline there,
    // so every fault is reported as a single line.
    if (c.status == 0) {
      EXPECT_EQ(r.err, "") << "standard error carries only what the user caused";
    } else {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
  std::remove(wav.c_str());
}

// An effect's tail outlasts its input: by default render keeps it, and ends
// once the output has died away.
TEST(CommandLine, RenderKeepsAnEffectsTail) {
  const std::string wav = testing::TempDir() + "/cli_tail.wav";
  // Without --tail, render decides the length itself from the output.
  const ToolRun r = run("render " + machinePath("reverb") + " -o " + wav + " --seconds 0.1 --set Amount=255");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" tail"), std::string::npos) << r.out;
  int rate = 0;
  const Stereo s = velk::host::readWav(wav, &rate);
  // 4410 samples is the 0.1 s input at 44100 Hz. The file must run past five times that, 22050
  // samples, to show the tail was kept.
  ASSERT_GT(s.size(), 4410u * 5);
  EXPECT_GT(analysis::peak(s.left, 4410, 4410 * 2), 1.0);                         // still ringing after the input
  // The file is cut at the last audible sample, so the final sample of one channel is still at
  // least 0.5 in size.
  EXPECT_GE(std::max(std::fabs(s.left.back()), std::fabs(s.right.back())), 0.5);  // ends at the last audible sample
  // The last 100 samples must stay below 50, so the cut falls where the sound has faded rather
  // than mid-ring.
  EXPECT_LT(analysis::peak(s.left, s.size() - 100), 50.0);                        // and it has died down there
  std::remove(wav.c_str());
}

// Float WAV files carry what strict readers expect of a non-PCM format.
TEST(CommandLine, SoxReadsARenderedFloatWavWithoutAWarning) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is missing (./test installs it)";
  const std::string wav = testing::TempDir() + "/cli_sox.wav";
  ASSERT_EQ(run("render " + machinePath("reverb") + " -o " + wav + " --seconds 0.2 --tail 0").status, 0);
  // 2>&1 merges sox's diagnostics into the pipe, so any WARN it prints lands in `said`. "-n stat"
  // reads the file without writing output.
  FILE* p = popen(("sox -V2 " + wav + " -n stat 2>&1").c_str(), "r");
  std::string said;
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) said += buf;
  ASSERT_EQ(p ? pclose(p) : -1, 0) << said;
  EXPECT_EQ(said.find("WARN"), std::string::npos) << said;
  // The same 0.52 peak prefix that render reports for the reverb at default settings.
  EXPECT_NE(said.find("Maximum amplitude:     0.52"), std::string::npos) << said;
  std::remove(wav.c_str());
}

// A generator that stays silent through its notes is a failure, with a hint
// at what its command button loads.
TEST(CommandLine, SilentGeneratorIsAFailure) {
  const std::string wav = testing::TempDir() + "/cli_silent.wav";
  // A note pattern but no --open option, so the render is expected to fail with status 1 and hint
  // at --open FILE.
  const ToolRun r = run("render " + machinePath("soundfont_player") + " -o " + wav + " --pattern-text C-4");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("made no sound"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--open FILE"), std::string::npos) << r.err;
  std::remove(wav.c_str());
}

// A machine's .validate file: exemptions with reasons, and lines refused
// with the file and line named.
TEST(ValidationFile, ReadsExemptionsAndRefusesWhatItDoesNotKnow) {
  const std::string dir = testing::TempDir();
  const std::string module = dir + "/some_machine.so", file = dir + "/some_machine.validate";
  // Removed first, so validationFileFor must return "" while no .validate file sits beside the
  // module.
  std::remove(file.c_str());
  EXPECT_EQ(velk::host::validationFileFor(module), "");
  // The first line is a comment and the second is blank, both skipped. The padding around the key
  // and the trailing space after the reason must be trimmed, as the expected strings show.
  std::ofstream(file) << "# why\n\nblock-dependent: settings move once per block\n"
                         "underflow-flags-info : flushed to zero in Process \n";
  EXPECT_EQ(velk::host::validationFileFor(module), file);
  velk::host::ValidateOptions o;
  velk::host::applyValidationFile(file, o);
  EXPECT_TRUE(o.block_dependent);
  EXPECT_EQ(o.block_dependent_reason, "settings move once per block");
  EXPECT_TRUE(o.underflow_flags_info);
  EXPECT_EQ(o.underflow_flags_reason, "flushed to zero in Process");

  for (const char* bad : {"block-dependent\n", "fast: because\n", "block-dependent:\n"}) {
    std::ofstream(file) << "# ok\n" << bad;
    try {
      velk::host::applyValidationFile(file, o);
      // Reached only when no exception was thrown, which is itself a failure.
      ADD_FAILURE() << bad;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(file + ":2: "), std::string::npos) << e.what();
    }
  }
  std::remove(file.c_str());
}

}  // namespace
