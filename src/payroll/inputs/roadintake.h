#pragma once
#include "payroll/processing/processingroad.h"

// The processing road's loan and TDS steps, done through the monthly input grid without a form.
namespace zorv::payroll::inputs {

// Loans: the grid of the listed employees gets the head's proposed deductions and is saved.
// TDS: the grid's TDS column from the year's income-tax record (locked months left alone), saved.
processing::MonthIntake roadIntake();

} // namespace zorv::payroll::inputs
