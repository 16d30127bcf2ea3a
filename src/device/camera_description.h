// The USB head families whose electronics need handling of their own,
// recognised by their names anywhere in the camera's description ("Tarvo
// Galeth" and the like).
#pragma once

#include <string_view>

#include "platform/text.h"

namespace tarvo {

constexpr bool DescriptionIsGaleth(std::string_view description) {
  return Contains(description, "Galeth");
}
constexpr bool DescriptionIsDexbox(std::string_view description) {
  return Contains(description, "Dexbox");
}
constexpr bool DescriptionIsUsbPryzm(std::string_view description) {
  return Contains(description, "USB Pryzm");
}

// The three families with the EM amplifier path, whose USB device takes a
// burst as it stands.
constexpr bool DescriptionIsEmFamily(std::string_view description) {
  return DescriptionIsGaleth(description) || DescriptionIsDexbox(description) ||
         DescriptionIsUsbPryzm(description);
}

}  // namespace tarvo
