// Linked into tests, fuzzers and benchmarks: they use the engines of the library they link, and
// open no module.
#include "core/update/LinkedTransferEngines.h"

namespace {

const bool registered = [] {
    qarlin::useLinkedTransferEngines(qarlin::linkedTransferEngines());
    return true;
}();

} // namespace
