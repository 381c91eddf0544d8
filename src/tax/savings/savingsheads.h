#pragma once
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Investment and exemption heads (INVESTH): the lines under which employees declare for a
// financial year, each filed under a section of the Income-tax Act.
namespace zorv::tax::savings {

// The section codes a head may carry, in the order they are offered.
const QStringList& sectionCodes();
// The code as stored ("80d to 80u" gives "80D To 80U"); blank when it is none of them.
QString sectionCode(const QString& text);

// Which page of the declarations shows a head of the section.
enum class Page { Group80C, Chapter80D, Section10 };
Page pageOf(const QString& section);
// The caption of the linked salary head for the section.
QString linkedHeadCaption(const QString& section);

struct InvestHead {
    int id = 0;
    int fyId = 0;
    QString name;
    QString section;
    double maxLimit = 0;      // 0: no ceiling
    int srno = 99;            // order within the section
    int edpsId = 0;           // linked salary head, 0 when none
    QString edpsName;
    QString remark;           // the name offered on the portal
    bool reserved = false;
};

// The heads of the year, by section and sequence.
std::vector<InvestHead> readHeads(const db::Database& db, int fyId);
// Every head the company database holds, of whichever year, in the order of their ids.
std::vector<InvestHead> readAllHeads(const db::Database& db);
std::optional<InvestHead> readHead(const db::Database& db, int fyId, int id);

// The salary heads a head of the section may link to: deduction heads, or earning heads for
// Section-10; their names in alphabetical order.
QStringList linkableSalaryHeads(const db::Database& db, const QString& section);

// A head as typed on the entry form.
struct HeadEntry {
    int id = 0;               // 0: a new head
    QString name;
    QString section;
    QString maxLimit;
    QString srno;
    QString linkedHead;       // a name from linkableSalaryHeads(), blank for none
    QString remark;
};

struct HeadResult {
    bool ok = false;
    QString message;          // when refused
    int id = 0;               // the head written
};

// Another head of the year already has the name (the head itself excepted).
bool isDuplicateHead(const db::Database& db, int fyId, const QString& name, int exceptId);

// Checks and writes a head of the year in one transaction: a blank name, a missing or unknown
// section, a duplicate name, an amount or sequence that is not a number, or a linked head that
// does not suit the section are refused with the message to show, and nothing is written.
// A blank or 0 sequence is stored as 99.
HeadResult saveHead(const db::Database& db, int fyId, const HeadEntry& entry);

// Why the head may not be deleted, checked in this order: a declaration of any year uses it, it
// is not a head of the year, it is reserved. Empty when it may go.
QString deleteRefusal(const db::Database& db, int fyId, int id);
// Deletes a head of the year; the refusals of deleteRefusal are checked again in the same
// transaction.
HeadResult deleteHead(const db::Database& db, int fyId, int id);

} // namespace zorv::tax::savings
