# Model 2, "Hamlib NET rigctl", opened through Python's Hamlib module (Debian's python3-hamlib)
# on tq27's server at the address given; exits 1 when the rig does not open.
import sys

import Hamlib


def opened_rig(address):
    Hamlib.rig_set_debug(Hamlib.RIG_DEBUG_NONE)
    rig = Hamlib.Rig(2)
    rig.set_conf("rig_pathname", address)
    rig.open()
    if rig.error_status != 0:
        print("open", rig.error_status)
        sys.exit(1)
    return rig
