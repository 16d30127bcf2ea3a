#include "config_writer.h"

#include <fmt/format.h>

#include <fstream>
#include <system_error>

#include "standin_files.h"

namespace tarvo::sim {
namespace {

bool WriteFile(const std::filesystem::path& path, const void* bytes, std::size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  return static_cast<bool>(file.flush());
}

}  // namespace

// A head without the I2C sequencer, read out at 16 us per pixel (speeds 1, 2, 16 and
// 32 us), shifted at 16 us per row, with eight dummy columns on either side.
std::string DetectorIni(const Profile& profile, bool try_dir) {
  return fmt::format(
      "[System]\n"
      "Operation=4\n"
      "Head={0}\n"
      "Controller={1}\n"
      "TryDir={2}\n"
      "\n"
      "[{0}]\n"
      "Pixel=26 x 26\n"
      "Format={3}x{4}\n"
      "DummyPixels=8,8,0,0\n"
      "Vexa=0\n"
      "DataHShiftSpeed=16,1,2,16,32\n"
      "DataVShiftSpeed=16,16,32,0,0\n"
      "DummyVShiftSpeed=16,16,32,0,0\n"
      "DummyHShiftSpeed=16,1,2,16,32\n"
      "CodeFile=vexa.cof\n"
      "FlexFile=vexa.rbf\n"
      "Cooling=Vacuum\n"
      "\n"
      "[{1}]\n"
      "ReadOutSpeeds=1,2,16,32\n"
      "PipeLine=3,3,3,3,0,0,0,0\n"
      "\n"
      "[Cooling]\n"
      "Vacuum=20,-100,28,-100\n",
      profile.head, profile.controller, try_dir ? 1 : 0, profile.width, profile.height);
}

bool WriteConfigDirectory(const Profile& profile, const std::filesystem::path& directory,
                          const TarvoSimConfigOptions& options) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return false;
  for (const StandinFile& file : StandinFiles(options.program_version)) {
    if (!WriteFile(directory / file.name, file.bytes.data(), file.bytes.size())) return false;
  }
  if (!options.write_ini) return true;
  std::string ini = DetectorIni(profile, options.try_dir != 0);
  return WriteFile(directory / "detector.ini", ini.data(), ini.size());
}

}  // namespace tarvo::sim
