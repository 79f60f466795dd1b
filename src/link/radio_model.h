#pragma once
// Which radio the identification found, and what that means for what it can do.

namespace tq27 {

// "ID004;" a TS-440S, "ID005;" an R-5000; anything else is not recognised.
enum class RadioModel { ts440s, r5000, not_recognised };

// Where the answer to "ID;" holds its model digit, counted from 1 at the "I".
inline constexpr int identification_model_digit = 5;

// The R-5000 is a receiver: no transmit, no split, no transmit VFO.
constexpr bool receiver_only(RadioModel model) { return model == RadioModel::r5000; }

}  // namespace tq27
