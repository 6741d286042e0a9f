// Fuzz harness for the LAN discovery datagram decoder: any bytes may arrive from the network.
// decode() must never crash or read out of bounds, and whatever it accepts must encode back to
// exactly the bytes it came from (the format has one spelling per datagram).

#include "platform/net/DiscoveryDatagram.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace dd = tov::net::discovery;
    const std::span<const std::uint8_t> bytes(data, size);
    dd::DecodeError error = dd::DecodeError::None;
    const auto datagram = dd::decode(bytes, &error);
    if (!datagram) {
        if (error == dd::DecodeError::None) std::abort(); // a drop always has a reason
        return 0;
    }
    if (error != dd::DecodeError::None) std::abort();
    const auto again = dd::encode(*datagram);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    if (dd::decode(again) != datagram) std::abort();
    return 0;
}
