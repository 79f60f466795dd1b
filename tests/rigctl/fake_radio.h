#pragma once
// The network protocols' radio, by the name the rigctld tests give it.

#include "support/fake_radio_access.h"

namespace tq27::rigctl {

using FakeRadio = FakeRadioAccess;

}  // namespace tq27::rigctl
