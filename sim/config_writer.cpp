#include "config_writer.h"

#include <fmt/format.h>

#include <fstream>
#include <system_error>

#include "profile_heads.h"
#include "standin_files.h"

namespace tarvo::sim {
namespace {

bool WriteFile(const std::filesystem::path& path, const void* bytes, std::size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  return static_cast<bool>(file.flush());
}

// A head with the I2C sequencer: the file names the head and its controller
// program; the head record in the head's EEPROM describes the rest, and the
// geometry here is the record's. An intensified head says so, and is gated
// (operation 5).
std::string SequencerHeadIni(const SimHeadRecord& r, bool intensified, bool try_dir) {
  const std::string model =
      r.model_type + r.model_number + (r.model_suffix.size() > 1 ? "_" + r.model_suffix : "");
  return fmt::format(
      "[System]\n"
      "Operation={13}\n"
      "Head={0}\n"
      "TryDir={1}\n"
      "\n"
      "[{0}]\n"
      "Pixel={2:g} x {3:g}\n"
      "Format={4}x{5}\n"
      "DummyPixels={6},{7},{8},{9}\n"
      "PhotonCountingCCD=1\n"
      "EMCCDRegisterSize={10}\n"
      "FTStorageRows={11}\n"
      "NoDarkColumnsLeft={7}\n"
      "NoDarkColumnsRight={6}\n"
      "NoDarkRowsTop={8}\n"
      "NoDarkRowsBottom={9}\n"
      "Vexa=1\n"
      "{12}"
      "CodeFile=vexa.cof\n"
      "FlexFile=vexa.rbf\n"
      "Cooling=Vacuum\n"
      "\n"
      "[Cooling]\n"
      "Vacuum=20,-100,28,-100\n",
      model, try_dir ? 1 : 0, r.pixel_width, r.pixel_height, r.format_width, r.format_height,
      r.dark_columns_right, r.dark_columns_left, r.dark_rows_top, r.dark_rows_bottom, r.em_register,
      r.storage_rows, intensified ? "Pryzm=1\n" : "", intensified ? 5 : 4);
}

}  // namespace

// A head without the I2C sequencer, read out at 16 us per pixel (speeds 1, 2, 16 and
// 32 us), shifted at 16 us per row, with eight dummy columns on either side.
std::string DetectorIni(const Profile& profile, bool try_dir) {
  if (std::optional<ProfileHead> head = FindProfileHead(profile.name)) {
    return SequencerHeadIni(head->record, head->intensified, try_dir);
  }
  return fmt::format(
      "[System]\n"
      "Operation={5}\n"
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
      profile.head, profile.controller, try_dir ? 1 : 0, profile.width, profile.height,
      profile.operation);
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
