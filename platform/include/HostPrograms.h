#ifndef _HOST_PROGRAMS_H
#define _HOST_PROGRAMS_H

#include <string>

// Host programs the layer's own code hands work to (players, xdg-open). Only the layer and
// its programs use this; the system's code reaches programs through the roster.
namespace layer {

// The first executable file of that name in an absolute folder of PATH; "" when none.
// Names with a "/" are not looked up.
std::string FindHostProgram(const std::string& name);

}  // namespace layer

#endif
