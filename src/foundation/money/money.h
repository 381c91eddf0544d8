#pragma once

// The one place where money is rounded. Every rule works on the value's 15-digit decimal form,
// as the spreadsheet's ROUND does, so 2.675 is 2.675 and not 2.67499999999999982236431605997495353221893310546875.
namespace zorv::money {

enum class Rule {
    HalfAwayFromZero, // 2.5 -> 3, -2.5 -> -3
    HalfEven,         // 2.5 -> 2, 3.5 -> 4
    Up,               // toward plus infinity: 2.01 -> 3, -2.9 -> -2
    Down,             // toward minus infinity: 2.99 -> 2, -2.1 -> -3
};

// `amount` rounded to `places` decimals (negative places: tens, hundreds, ...) by `rule`.
double round(double amount, int places, Rule rule);

// Whole rupees, half away from zero.
double rupees(double amount);
// Two decimals, half to even.
double twoDecimals(double amount);
// The next whole rupee up (an amount already whole stays).
double upToRupee(double amount);
// The nearest ten rupees with the paise ignored first: a last figure of five or more goes up,
// below five down (the rounding of the tax payable and of a refund due).
double tensPaiseIgnored(double amount);
// Down to a multiple of two paise as plain double arithmetic works it out: the whole rupees
// (toward minus infinity) plus the paise fraction, to two decimals half to even, divided by 0.02
// and cut to a whole number. The quotients of .58 and .94 fall just short of 29 and 47, so those
// fractions come down to .56 and .92; every other fraction to the even paisa at or below it.
double twoPaiseDown(double amount);

} // namespace zorv::money
