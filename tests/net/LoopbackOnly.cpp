// Nothing the tests run may announce a game beyond this machine: the test program's LAN
// interface is loopback, whatever the stored setting says (a test that wants another sets it and
// puts it back).

#include "state/ApplicationState.h"

namespace {
const bool loopbackOnly = [] {
    tov::ApplicationState::lanInterfaceOverride = "lo";
    return true;
}();
} // namespace
