#include "head/head_models.h"

#include "platform/text.h"
#include "settings/acq_data.h"

namespace tarvo {

bool HeadModelIsKT41x(std::string_view headModel) {
  return Contains(headModel, "KT410") || Contains(headModel, "KT411");
}

bool HeadModelIsKT226(std::string_view headModel) { return Contains(headModel, "KT226"); }

bool HeadModelIsKT230(std::string_view headModel) { return Contains(headModel, "KT230"); }

bool HeadModelIsXR4(std::string_view headModel) {
  return Contains(headModel, "XR4") || Contains(headModel, "xr4");
}

void SetHeadModelString(AcqData& settings, std::string_view headModel) {
  settings.HeadText = CutText(headModel, AcqData::kHeadTextCapacity);
}

}  // namespace tarvo
