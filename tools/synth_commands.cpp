// roadvex-tools synth: writes the game's sounds as Ogg Vorbis files and reports their levels.
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "command.hpp"
#include "sound_synth.hpp"

namespace roadvex::tools {
namespace {
constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Lengths are counted in frames, not samples: one second of stereo at 44100 Hz is 88200 samples
// but 44100 frames. The file is closed before the count is checked, so the handle is released even
// when the short write throws.
void writeOgg(const SoundBuffer& b, const std::filesystem::path& file, double quality) {
  SF_INFO info{};
  info.samplerate = b.rate;
  info.channels = b.channels;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  // There is no handle after a failed open, so the error text is asked for with a null one.
  if (!f) throw std::runtime_error("cannot write " + file.string() + ": " + sf_strerror(nullptr));
  // The encoder takes its quality, from 0 to 1, only before the first samples are written.
  sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
  sf_count_t frames = static_cast<sf_count_t>(b.frames());
  sf_count_t wrote = sf_writef_float(f, b.samples.data(), frames);
  sf_close(f);
  if (wrote != frames) throw std::runtime_error("short write to " + file.string());
}

SoundBuffer readBack(const std::filesystem::path& file) {
  // libsndfile wants the format field to be zero when opening for reading, hence the cleared
  // struct.
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) throw std::runtime_error("cannot read back " + file.string());
  SoundBuffer b;
  b.channels = info.channels;
  b.rate = info.samplerate;
  b.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(f, b.samples.data(), info.frames);
  sf_close(f);
  return b;
}

// A usage error or an unknown name returns 2, while failures to write or read back a file are
// thrown.
int run(const std::vector<std::string>& args) {
  auto positional = positionalArgs(args, {"--only", "--soundfont"});
  if (positional.size() != 1) {
    std::cerr << "usage: roadvex-tools synth OUT_DIR [--only NAME] [--soundfont FILE.sf2]\n";
    return 2;
  }
  std::filesystem::path out = positional[0];
  std::filesystem::create_directories(out);
  const std::string* only = flagValue(args, "--only");
  const std::string* font = flagValue(args, "--soundfont");
  nlohmann::json report = nlohmann::json::array();
  for (const SoundRecipe& r : gameSoundRecipes(font ? *font : kDefaultSoundFont)) {
    // Skipped before make is called, so --only does not spend time rendering the other sounds.
    if (only && *only != r.name) continue;
    SoundBuffer b = r.make();
    std::filesystem::path file = out / (r.name + ".ogg");
    const double quality = r.music ? 0.3 : 0.5;
    writeOgg(b, file, quality);
    SoundBuffer decoded = readBack(file);
    // Vorbis moves the peaks of sharp attacks; one correction brings the decoded peak back.
    const float target = peakDb(b), drift = peakDb(decoded) - target;
    if (std::fabs(drift) > 0.3f) {
      const float gain = std::pow(10.0f, -drift / 20.0f);
      for (float& x : b.samples) x *= gain;
      writeOgg(b, file, quality);
      decoded = readBack(file);
    }
    // The levels are taken from the decoded file, not from b, so they describe what a player will
    // hear.
    nlohmann::json entry{{"name", r.name},          {"file", file.string()},          {"seconds", decoded.seconds()},
                         {"channels", decoded.channels}, {"peak_db", peakDb(decoded)}, {"rms_db", rmsDb(decoded)}};
    if (r.loop) entry["loop_jump"] = loopJumpRatio(decoded);
    report.push_back(entry);
  }
  // Without --only an empty report is not an error.
  if (only && report.empty()) {
    std::cerr << "roadvex-tools synth: no sound named " << *only << "\n";
    return 2;
  }
  std::cout << report.dump(1) << "\n";
  return 0;
}

ToolCommand synth{"synth", "OUT_DIR [--only NAME] [--soundfont FILE.sf2]",
                  "write the game's sounds (synthesised effects, FluidSynth jingles and music) as Ogg Vorbis",
                  run};
}  // namespace
}  // namespace roadvex::tools
