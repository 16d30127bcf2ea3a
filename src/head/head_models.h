// Head models whose electronics need handling of their own, recognised by their
// model text ("KT410_B" and the like) anywhere in the head model.
#pragma once

#include <string_view>

namespace tarvo {

struct AcqData;

bool HeadModelIsKT41x(std::string_view headModel);  // KT410 or KT411
bool HeadModelIsKT226(std::string_view headModel);
bool HeadModelIsKT230(std::string_view headModel);
// XR4 or xr4: a cooler that is moved a few degrees at a time.
bool HeadModelIsXR4(std::string_view headModel);

// Puts the head model text into the settings' HeadText (cut to its capacity).
void SetHeadModelString(AcqData& settings, std::string_view headModel);

}  // namespace tarvo
