# A client of tq27's network server through Python's Hamlib module (Debian's python3-hamlib),
# model 2, "Hamlib NET rigctl", as WSJT-X and fldigi reach it. Prints what it read, one
# "name value" a line; exits 1 when the rig does not open.
import sys

import Hamlib
from hamlib_open import opened_rig

rig = opened_rig(sys.argv[1])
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
