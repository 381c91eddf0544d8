#!/usr/bin/python3
# Writes banks.xls, the .xls fixture of the bank import tests (needs python3-xlwt).
import xlwt

book = xlwt.Workbook()
sheet = book.add_sheet("Banks")
headings = ["Bank Name", "Address", "Account No", "Branch", "PIN", "BSR", "Phone", "Fax", "Swift", "MICR", "IFSC"]
rows = [
    ["State Bank of India", "Fort, Mumbai", "11223344", "00123", 400001, "0510001", "022-2266", "022-2267",
     "SBININBB", "400002001", "SBIN0000300"],
    ["  Canara Bank  ", "MG Road", "998877", "0456", 560001, "0240001", "", "", "", "", "CNRB0000456"],
]
for c, h in enumerate(headings):
    sheet.write(0, c, h)
for r, row in enumerate(rows, start=1):
    for c, v in enumerate(row):
        sheet.write(r, c, v)
book.save("banks.xls")
