#include "head/head_models.h"

#include "settings/acq_data.h"

namespace tarvo {
namespace {

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

bool HeadModelIsKT41x(std::string_view headModel) {
  return Contains(headModel, "KT410") || Contains(headModel, "KT411");
}

bool HeadModelIsKT226(std::string_view headModel) { return Contains(headModel, "KT226"); }

bool HeadModelIsKT230(std::string_view headModel) { return Contains(headModel, "KT230"); }

void SetHeadModelString(AcqData& settings, std::string_view headModel) {
  settings.HeadText = CutText(headModel, AcqData::kHeadTextCapacity);
}

}  // namespace tarvo
