#pragma once
#include <QString>

// Amounts as people in India read them: grouped in thousands, lakhs and crores, and in words.
namespace zorv::money {

// The amount with `places` decimals (half to even, as twoDecimals) in the Indian grouping:
// 1234567.5 -> "12,34,567.50", -1000 -> "-1,000.00".
QString indianFormat(double amount, int places = 2);

// Digits of a whole number grouped the Indian way: "1234567" -> "12,34,567".
QString indianGroups(const QString& digits);

// The amount in words in the Indian system (thousand, lakh, crore), rounded to paise first:
// 123456.78 -> "Rupees One Lakh Twenty Three Thousand Four Hundred Fifty Six and Seventy Eight
// Paise Only"; 0 -> "Rupees Zero Only"; a negative amount starts with "Minus ".
QString inWords(double amount);

} // namespace zorv::money
