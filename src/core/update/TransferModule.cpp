// The transfer module's entry point (see TransferEngines.h).
#include "core/update/LinkedTransferEngines.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const qarlin::TransferEngines* qarlin_transfer_engines() {
    return qarlin::linkedTransferEngines();
}

// Both sides must agree on the entry's type.
static_assert(std::is_same_v<decltype(qarlin_transfer_engines), qarlin::TransferEnginesEntry>);
