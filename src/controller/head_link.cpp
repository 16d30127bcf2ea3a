/*
 * Connects the head configuration to a camera's controller. Identity values are stored in the
 * Micro object, while pattern requests go to the pattern store attached to it, which is looked up
 * anew on each call and may be null. BeginPatternLoading empties the store and has to come before
 * the files are read, or their data is discarded.
 */
#include "controller/head_link.h"

#include "patterns/master_file.h"
#include "patterns/p_file.h"
#include "patterns/pattern_store.h"

namespace tarvo {

std::int32_t MicroHeadBus::UsbCameraType() {
  if (!micro_.IsUsb()) return 0;
  std::int32_t type = 0;
  micro_.GetUsbCameraType(type);
  return type;
}

void HeadLink::SetHeadIdentity(std::uint8_t engineVersion, std::uint8_t engineRevision,
                               std::int32_t serialNumber) {
  micro_.identity.EngineVersion = engineVersion;
  micro_.identity.EngineRevision = engineRevision;
  micro_.identity.SerialNumber = serialNumber;
}

void HeadLink::BeginPatternLoading() {
  PatternStore* store = micro_.Patterns();
  if (store == nullptr) return;
  FreePatternData(*store);
  store->CreateLists();
}

std::int32_t HeadLink::ReadPatternFile(int channel, const std::string& path,
                                       const std::string& iniPath) {
  PatternStore* store = micro_.Patterns();
  if (store == nullptr) return kPatternFileUnreadable;
  // The qualified name is needed: inside the class the plain one finds this member, not the free
  // function.
  return tarvo::ReadPatternFile(*store, channel, path, iniPath);
}

std::int32_t HeadLink::ReadMasterFile(const std::string& path, const std::string& iniPath) {
  PatternStore* store = micro_.Patterns();
  if (store == nullptr) return kPatternFileUnreadable;
  return tarvo::ReadMasterFile(*store, path, iniPath);
}

std::int32_t HeadLink::VerticalShiftRowCount() {
  PatternStore* store = micro_.Patterns();
  return store == nullptr ? GetVSAllRowCount(PatternStore{}) : GetVSAllRowCount(*store);
}

}  // namespace tarvo
