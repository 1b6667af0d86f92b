// The machine's own disk for the host the program is built for, and the DOS
// drive letters that the host has of its own (Windows: every letter is the
// drive of that name; POSIX: none, each comes from --drive).
#pragma once

#include "dosfiles/dos_name.h"

#if defined(_WIN32)
#include "host/windows/host_disk.h"
#else
#include "host/posix/host_disk.h"
#endif

namespace drvn::platform {

#if defined(_WIN32)
using HostDisk = windows::HostDisk;
#else
using HostDisk = posix::HostDisk;
#endif

// Puts the host's own drive letters into the map; --drive entries mapped
// after them take their place.
void MapHostDrives(DriveMap& drives);

}  // namespace drvn::platform
