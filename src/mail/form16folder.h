#pragma once
#include "foundation/context/payrollcontext.h"
#include "mail/documentrun.h"
#include "tax/taxformnames.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Mailing Form 16 PDFs made outside the program that lie in a folder: each file belongs to the
// employee whose PAN begins its name; the rest of the name is free, but a name that gives
// another financial year is not this year's certificate.
namespace zorv::mailing {

// True when `fileName` is a PDF whose name begins with the whole ten characters of `pan`
// (compared without regard to case) and names no financial year other than the one that starts
// in `fyStartYear`: "ABCPR1234K.pdf" and "ABCPR1234K_2024-25.pdf" are the PAN's for 2024-25,
// "ABCPR1234K_2023-24.pdf" is not. A year is written 2024-25, 2024-2025, 2024_25 or 202425.
bool form16FileMatches(const QString& fileName, const QString& pan, int fyStartYear);
// The same for the files "Send PDF" mails: any extension, and the PAN as written, letter case
// counted ("abcpr1234k.pdf" is not the PAN ABCPR1234K's).
bool mailedForm16FileMatches(const QString& fileName, const QString& pan, int fyStartYear);

struct Form16Match {
    Recipient employee;
    QString file;      // full path
    int position = 0;  // the employee's place among the employees read, from 1
};
struct Form16Scan {
    std::vector<Form16Match> matches; // in employee code order
    int employees = 0;                // the employees read, with a file or without
};

// The employees of the master with a PAN and an e-mail address, within the user's allotted
// locations, matched against the files of `folder` (first match in name order); an employee
// without a file is not taken.
Form16Scan scanForm16Folder(const payroll::PayrollContext& ctx, const QString& folder);

// The mail's subject and first line: "Form 16 for Financial Year 2024-25" and "Please find
// enclosed your Form 16 for the financial year 2024-25"; from the tax year 2026-27 they name the
// form and the year as the law does: "Form No. 130 for Tax Year 2026-27".
QString form16Subject(const tax::TaxFormNames& names, const QDate& fyStart, const QDate& fyEnd);
QString form16Body(const tax::TaxFormNames& names, const QDate& fyStart, const QDate& fyEnd);

// A folder run's result; its endedBy is the failure that ended the run (a missing folder, the
// desktop's mail program failing), blank when none.
struct Form16FolderResult : RunResult {};

// Mails each matched file as it lies in the folder, by SMTP (the progress counts the employees
// read, those without a file too); without the SMTP option (see
// mailsThroughSmtp) each is opened in the desktop's mail program instead, and a file the program
// does not take ends the run (endedBy). Nothing is recorded in the database. Refused for the
// right and a year whose certificate the table of tax form names does not name; the mail account
// (none, or one no mail can go with) is looked at when the first matched file is reached.
// `stopRequested` and `send` as in RunRequest: asked before each file and while the desktop's
// mail program is waited for, and sending each message (a send or a wait stopped at the
// operator's request ends the run, cancelled). `tellSendFailure` as in RunRequest.
Form16FolderResult mailForm16Folder(const payroll::PayrollContext& ctx, const QString& folder,
                           const std::function<void(int, int)>& progress = {}, const std::function<bool()>& stopRequested = {},
                           const MailSender& send = {}, const std::function<void(const QString&)>& tellSendFailure = {});

} // namespace zorv::mailing
