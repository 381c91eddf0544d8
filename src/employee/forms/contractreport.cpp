/*
 * Turns the data of an employee's contract letter into a report, shown in a window or written as a
 * PDF. The status from contractLetter decides first: only a ready letter goes on to the template,
 * which then receives the database, the query and the formula values before it is rendered. The
 * result is a path for a PDF and blank otherwise.
 */
#include "employee/forms/contractreport.h"
#include "employee/contractletter.h"

#include "core/logincontext.h"
#include "core/forms/mainf.h"
#include "foundation/common/messages.h"
#include "platform/paths/paths.h"
#include "platform/report/report.h"
#include "platform/report/reportviewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <stdexcept>

namespace zorv {

namespace {

// The main window the program runs (none in some tests).
MAINF* runningMain()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MAINF*>(w))
            return m;
    return nullptr;
}

} // namespace

QString showContractLetter(const Session& session, qint64 empId, QWidget* parent, bool viewer, employee::ContractFrom from)
{
    const db::Database& db = session.companyDb();
    const employee::ContractLetter letter = employee::contractLetter(db, empId, from);
    if (letter.status == employee::ContractLetter::Status::NoEmployee)
        return {};
    // A HEAD_ value that is no number is a failure of the run: the caller's error box.
    if (letter.status == employee::ContractLetter::Status::BadHeadValue)
        throw std::runtime_error(letter.message.toStdString());
    if (letter.status != employee::ContractLetter::Status::Ready) {
        Messages::info(letter.message);
        return {};
    }
    const QString installed = paths::resolve(QStringLiteral("REPORTS/EMP_CONTRACT.json"));
    report::Report r = QFileInfo(installed).isFile() ? report::Report::fromFile(installed)
                                                     : report::Report::fromFile(QStringLiteral(":/reports/EMP_CONTRACT.json"));
    r.setDatabase(db);
    r.setSql(letter.sql, letter.params);
    r.setFormula(QStringLiteral("MCOMPANY"), session.printCompanyName);
    r.setFormula(QStringLiteral("MTITLE"), QStringLiteral("Attendance Report"));
    r.setFormula(QStringLiteral("MMONTHNAME"), QString());
    r.setFormula(QStringLiteral("MMONTH"), QString::number(letter.months));
    // The index runs from 0 to 6 for the formulas MHEAD1 to MHEAD7, so the letter must carry at
    // least seven heads. For another source these formulas are not set here.
    if (from == employee::ContractFrom::EmployeeList)
        for (int n = 0; n < 7; ++n)
            r.setFormula(QStringLiteral("MHEAD%1").arg(n + 1), employee::contractAmountText(letter.heads[size_t(n)]));
    if (!viewer) {
        // Employee 12 gives EMP_CONTRACT_12.pdf, the same name on each run. No separator is added,
        // so the folder's path must bring its own.
        const QString pdf = paths::workFolder() + QStringLiteral("EMP_CONTRACT_%1.pdf").arg(empId);
        r.renderPdf(pdf);
        return pdf;
    }
    {
        report::ReportViewer* shown = r.preview();
        shown->setWindowTitle(QStringLiteral("Report"));
        if (MAINF* main = runningMain(); main && main->mdiArea()) {
            QMdiSubWindow* sub = main->mdiArea()->addSubWindow(shown);
            sub->setWindowTitle(QStringLiteral("Report"));
            sub->showMaximized();
        } else {
            // Qt::Window keeps the viewer a separate window although it has a parent. setParent
            // hides a widget, so show has to come after it.
            shown->setParent(parent, Qt::Window);
            shown->resize(900, 700);
            shown->show();
        }
    }
    return {};
}

} // namespace zorv
