#pragma once
// Keeps the stored settings saving: values that the disk refused (full, failing, locked by another
// program) wait in the store, and this system asks it once a frame, after drawing, to try again.
// The store itself spaces the attempts out (its retry interval), so the call costs nothing while
// everything is saved.

#include "platform/Prefs.h"
#include "platform/System.h"

namespace tov {

class PrefsSystem : public System {
public:
    using System::System;
    void frameEnd() override { Prefs::retry(); }
};

} // namespace tov
