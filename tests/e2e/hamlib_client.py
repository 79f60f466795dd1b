# A client of tq27's network server through Python's Hamlib module (Debian's python3-hamlib),
# model 2, "Hamlib NET rigctl", as WSJT-X and fldigi reach it. Prints what it read, one
# "name value" a line; exits 1 when the rig does not open.
import sys

import Hamlib

Hamlib.rig_set_debug(Hamlib.RIG_DEBUG_NONE)
rig = Hamlib.Rig(2)
rig.set_conf("rig_pathname", sys.argv[1])
rig.open()
if rig.error_status != 0:
    print("open", rig.error_status)
    sys.exit(1)
print("freq", int(rig.get_freq()))
rig.set_freq(Hamlib.RIG_VFO_CURR, 7074000)
print("freq", int(rig.get_freq()))
rig.set_mode(Hamlib.RIG_MODE_LSB)
print("mode", Hamlib.rig_strrmode(rig.get_mode()[0]))
rig.set_vfo(Hamlib.RIG_VFO_B)
print("vfo", Hamlib.rig_strvfo(rig.get_vfo()))
rig.set_vfo(Hamlib.RIG_VFO_A)
print("vfo", Hamlib.rig_strvfo(rig.get_vfo()))
rig.set_split_vfo(Hamlib.RIG_SPLIT_ON, Hamlib.RIG_VFO_B)
rig.set_ptt(Hamlib.RIG_VFO_CURR, Hamlib.RIG_PTT_ON)
print("ptt", rig.get_ptt())
rig.set_ptt(Hamlib.RIG_VFO_CURR, Hamlib.RIG_PTT_OFF)
print("ptt", rig.get_ptt())
rig.close()
