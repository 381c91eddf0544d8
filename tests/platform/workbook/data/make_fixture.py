#!/usr/bin/python3
# Writes fixture.xls, the small .xls workbook the reader tests read back.
# Run once with Debian's Python and python3-xlwt: /usr/bin/python3 make_fixture.py
import datetime
import os

import xlwt

book = xlwt.Workbook(encoding="utf-8")
date_style = xlwt.easyxf(num_format_str="dd/mm/yyyy")
stamp_style = xlwt.easyxf(num_format_str="dd/mm/yyyy hh:mm:ss")
time_style = xlwt.easyxf(num_format_str="hh:mm")

emp = book.add_sheet("Employees")
for col, heading in enumerate(["EMP_CODE", "EMP_NAME", "BASIC", "DOJ", "ACTIVE", "RATE"]):
    emp.write(0, col, heading)
rows = [
    ("E001", "Asha Rao", 15000, datetime.date(2019, 4, 1), True, 0.75),
    ("E002", "Ravi Kumar \u20b9", 21000.5, datetime.date(2024, 2, 29), False, -12.5),
]
for r, (code, name, basic, doj, active, rate) in enumerate(rows, start=1):
    emp.write(r, 0, code)
    emp.write(r, 1, name)
    emp.write(r, 2, basic)
    emp.write(r, 3, doj, date_style)
    emp.write(r, 4, active)
    emp.write(r, 5, rate)
emp.write(9, 27, "far")  # AB10

heads = book.add_sheet("Heads")
heads.write(0, 0, "Stamp")
heads.write(0, 1, datetime.datetime(2024, 3, 15, 14, 30, 0), stamp_style)
heads.write(0, 2, datetime.time(9, 15), time_style)

book.add_sheet("Empty")

book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixture.xls"))
