#pragma once

#include "core/update/TransferEngines.h"

namespace qarlin {

// The engines of this library: libcurl's downloader and minizip's archive reader.
const TransferEngines* linkedTransferEngines();

} // namespace qarlin
