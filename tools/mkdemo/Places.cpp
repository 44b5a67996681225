// The place documents of the screens.
#include "tools/mkdemo/Build.h"

namespace Demo {

void BuildPlaces(CContent& /*content*/) {}

} // namespace Demo
