#ifndef _BOOT_NAMESPACE_H
#define _BOOT_NAMESPACE_H

#include <string>

// The layer's mapping between the platform's /boot namespace and host paths. Only the
// layer and its programs use it; the system's code keeps platform paths.
namespace layer {

// The host path for a platform path ("/boot/home/events/x" -> "/home/ann/events/x").
// Paths outside /boot map to themselves.
std::string HostPath(const std::string& platformPath);

// The platform path for a host path; false when the host path lies outside every mapping.
bool PlatformPath(const std::string& hostPath, std::string* platformPath);

}  // namespace layer

#endif
