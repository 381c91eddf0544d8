#pragma once
#include <cstdint>

// Times of day and hour counts held as HH.MM decimals (9.30 is nine hours thirty minutes).
namespace zorv {

// first - second in HH.MM; negative when the second is later. Throws std::overflow_error when the
// difference exceeds the 16-bit range of minutes.
double Time_Difference_Signed(double first, double second);
// |first - second| in HH.MM.
double Time_Difference(double first, double second);
// The smallest whole number not below the value; throws std::overflow_error beyond 16 bits.
int16_t Round_Up(double value);

} // namespace zorv
