# What Python's Hamlib module (Debian's python3-hamlib) learns of the radio when it opens model
# 2, "Hamlib NET rigctl", on tq27's server: printed as the lines of rigctld's \dump_caps that
# tell the same, so that each can be looked for in the server's own answer. Exits 1 when the
# rig does not open.
import sys

import Hamlib
from hamlib_open import opened_rig


def names(mask, name_of, bits=64):
    return "".join(name_of(1 << bit) + " " for bit in range(bits) if mask & (1 << bit))


def kilohertz(hz):
    return "%.3fkHz" % (hz / 1000.0)


rig = opened_rig(sys.argv[1])
state = rig.state
print("Has targetable VFO: " + ("Y" if rig.caps.targetable_vfo else "N"))
print("Max RIT: -%s/+%s" % (kilohertz(state.max_rit), kilohertz(state.max_rit)))
print("Max XIT: -%s/+%s" % (kilohertz(state.max_xit), kilohertz(state.max_xit)))
print("Get functions: " + names(state.has_get_func, Hamlib.rig_strfunc))
print("Set functions: " + names(state.has_set_func, Hamlib.rig_strfunc))
print("Get level: " + names(state.has_get_level, Hamlib.rig_strlevel))
print("Set level: " + names(state.has_set_level, Hamlib.rig_strlevel))
print("Get parameters: " + names(state.has_get_parm, Hamlib.rig_strparm))
print("Set parameters: " + names(state.has_set_parm, Hamlib.rig_strparm))
print("Mode list: " + names(state.mode_list, Hamlib.rig_strrmode))
print("VFO list: " + names(state.vfo_list, Hamlib.rig_strvfo, 32))
for ranges in (state.rx_range_list, state.tx_range_list):
    print("\t%d Hz - %d Hz" % (ranges.startf, ranges.endf))
print("\t%.1f Hz:   \t%s" % (state.tuning_steps.ts, names(state.tuning_steps.modes, Hamlib.rig_strrmode)))
print("\t%d.%04d kHz:   \t%s" % (state.filters.width // 1000, state.filters.width % 1000 * 10,
                                 names(state.filters.modes, Hamlib.rig_strrmode)))
rig.close()
