#!/usr/bin/python3
# Writes the .xls fixtures of the location import tests (needs python3-xlwt).
import xlwt

HEADINGS = ["Location", "Code", "Address", "City", "State", "Metro/Non-Metro", "PAN", "TAN", "TDS Circle",
            "PIN", "Phone", "Fax", "PF No", "ESIC No"]


def write(name, rows):
    book = xlwt.Workbook()
    sheet = book.add_sheet("Locations")
    for c, h in enumerate(HEADINGS):
        sheet.write(0, c, h)
    for r, row in enumerate(rows, start=1):
        for c, v in enumerate(row):
            if v is not None:
                sheet.write(r, c, v)
    book.save(name)


write("locations.xls", [
    ["Mumbai Office", "MUM", "Fort", "Mumbai", "maharashtra", "Metro", "AAACZ1234F", "MUMZ12345A", "Ward 1",
     400001, "022-1", "022-2", "MH/BOM/1", "31-00-1"],
    ["  Pune Works  ", "PUN", "Hinjewadi", "Pune", "MAHARASHTRA", "Non-Metro", "", "", "", 411057, "", "", "", ""],
    ["Hubli Depot", "HUB", "Station Road", "", "KARNATAKA", "Non-Metro", "", "", "", 580020, "", "", "", ""],
    ["Bengaluru", "BLR", "MG Road", "Bengaluru", "KARNATAKA", "Metro", "", "", "", 560001, "", "", "", ""],
    [None],
    ["After The Blank", "AFT", "", "Mumbai", "MAHARASHTRA", "Metro", "", "", "", "", "", "", "", ""],
])

write("locations_bad.xls", [
    ["Chennai", "CHN", "Anna Salai", "Mumbai", "KARNATAKA", "Metro", "", "", "", 600002, "", "", "", ""],
    ["Nowhere", "NOW", "", "Nagpur", "ATLANTIS", "Metro", "", "", "", "", "", "", "", ""],
])

write("locations_blank.xls", [
    [None],
    ["Not Read", "NR", "", "Mumbai", "MAHARASHTRA", "Metro", "", "", "", "", "", "", "", ""],
])
