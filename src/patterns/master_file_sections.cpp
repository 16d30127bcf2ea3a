#include "patterns/master_file_sections.h"

#include "patterns/compile_context.h"

namespace tarvo {

std::string TLoopInst::MakePatternName(const CompilerSettings& settings) const {
  std::string name = ToUpperCase(Name);
  // Horizontal patterns exist once per A/D type, speed and amplifier.
  if (Contains(name, "HS") || Contains(name, "HBIN") || Contains(name, "PIXCLK")) {
    name += settings.NameSuffix1;
    name += settings.NameSuffix2;
  }
  return name;
}

}  // namespace tarvo
