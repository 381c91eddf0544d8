/*
 * Lays out one line editor over the model's nominee lines, with an import button in a row below
 * it. The page keeps no data of its own: the editor works straight on the model, which must
 * outlive it, and Command25 is created here without a handler.
 */
#include "employee/forms/empnomineespage.h"
#include "employee/employeeformmodel.h"
#include "employee/forms/linetabeditor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv {

EmployeeNomineesPage::EmployeeNomineesPage(const EmployeePageHost& host, QWidget* parent)
    : QWidget(parent)
{
    auto* v = new QVBoxLayout(this);
    nomineeTab = new LineTabEditor(host.model.nomineeLines(),
                                   {"NOM_GRID", nullptr, nullptr, "Command16", "NOMINEE_BOXES", nullptr, "MSRNO_N",
                                    {{"MNAME_N", false, 50, true}, {"MRELATION_N", false, 50}, {"MDOB_N", true},
                                     {"MOCCUPATION_N", false, 50}, {"MREMARK_N", false, 255, true}},
                                    "Command15", nullptr, nullptr, {705, 2805, 1440, 1080, 1680, 1605}, true, 6},
                                   this);
    // The editor gets the form's rights check as a callback, not a fixed yes or no.
    nomineeTab->setPermission(host.mayWrite);
    v->addWidget(nomineeTab, 1);
    auto* importRow = new QHBoxLayout;
    Command25 = pageButton(this, "Command25", "Import From Excel");
    importRow->addStretch(1);
    importRow->addWidget(Command25);
    v->addLayout(importRow);
}

} // namespace zorv

#include "moc_empnomineespage.cpp"
