#include "HostDisplay.h"

namespace layer {

std::unique_ptr<HostDisplay> CreateX11Display()
{
	return nullptr;
}

}  // namespace layer
