#include "ui/masterhelpers.h"
#include "foundation/common/commonfunctions.h"
#include "foundation/common/messages.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"

#include <QInputDialog>
#include <QLineEdit>

namespace zorv {

namespace {

TextAsker& asker()
{
    static TextAsker a;
    return a;
}

struct Dependent {
    const char* table;
    const char* column;
};

struct DependentList {
    const char* category;
    std::vector<Dependent> tables;
};

const std::vector<DependentList>& dependentLists()
{
    static const std::vector<DependentList> lists = {
        {"EMP", {{"EMPS", "EMP_ID"}, {"ATT", "EMP_ID"}}},
        {"EDPS", {{"EMPS", "EDPS_ID"}, {"INVESTH", "EDPS_ID"}, {"ATTS", "EDPS_ID"}}},
        {"INVESTH", {{"SAVING", "INVEST_ID"}}},
        {"LEAVEMST", {{"EMPLEAVE", "LEAVE_HEAD_ID"}}},
        {"DEPT", {{"EMP", "DEPT"}}},
        {"GRADE", {{"EMP", "GRADE"}}},
        {"DESIG", {{"EMP", "DESIG"}}},
        {"CITY", {{"EMP", "CITY"}}},
    };
    return lists;
}

bool askYesNo(const QString& text, bool defaultYes)
{
    return Messages::question(text, QString(), defaultYes);
}

} // namespace

void setTextAsker(TextAsker a)
{
    asker() = std::move(a);
}

std::optional<QString> askText(const QString& title, const QString& prompt, const QString& defaultText)
{
    if (asker())
        return asker()(title, prompt, defaultText);
    bool ok = false;
    const QString t = QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return t;
}

bool Check_Master_Value(const db::Database& db, const QString& category, const QString& value, const QString& caption)
{
    if (value.trimmed().isEmpty())
        return true;
    if (CommonFunctions::Master_Name_Exists(db, category, value))
        return true;
    const QString question = caption + QStringLiteral(" Not Found in Master File....") + QLatin1Char('\n')
        + QStringLiteral("Are You Sure To Create New Record As...") + QLatin1Char('\n') + value;
    if (!askYesNo(question, false))
        return false;
    db.execute(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES (?, ?)"), {category, value});
    return true;
}

bool Check_Master_Value(const QString& category, const QString& value, const QString& caption)
{
    return Check_Master_Value(UiServices::current().session()->companyDb(), category, value, caption);
}

bool Check_Master_Used(const db::Database& db, const QString& category, qint64 id)
{
    const DependentList* list = nullptr;
    for (const DependentList& l : dependentLists())
        if (category == QLatin1String(l.category))
            list = &l;
    if (!list) {
        Messages::info(QStringLiteral("Failed to validate transaction..."));
        return false;
    }
    for (const Dependent& d : list->tables) {
        if (CommonFunctions::Value_Exists(db, QLatin1String(d.table), QLatin1String(d.column), id)) {
            Messages::info(QStringLiteral("Transaction Found In Table : ") + QLatin1String(d.table));
            return true;
        }
    }
    return false;
}

bool Check_Master_Used(const QString& category, qint64 id)
{
    return Check_Master_Used(UiServices::current().session()->companyDb(), category, id);
}

std::optional<QString> Rename_Master_Value(const db::Database& db, const QString& table, const QString& keyField,
                                           const QString& currentValue, QLineEdit* target, const QString& caption,
                                           const SqlFragment& condition)
{
    db::requireColumnReference(table, "Invalid name");
    db::requireColumnReference(keyField, "Invalid name");
    QString find = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, keyField);
    db::Params params{currentValue};
    condition.appendTo(find, params);
    const auto rows = db.rows(find, params);
    if (rows.empty()) {
        Messages::info(QStringLiteral("Source Record Not Found ..."));
        return std::nullopt;
    }
    const auto answer = askText(caption + QStringLiteral(" Alteration..."), QStringLiteral("Change ") + caption, currentValue);
    if (!answer || answer->isEmpty() || *answer == currentValue)
        return std::nullopt;
    if (answer->contains(QLatin1Char('\''))) {
        Messages::info(QStringLiteral("Invalid Character Used..."));
        return std::nullopt;
    }
    const QString newValue = *answer;
    const QString question = QStringLiteral("Are Sure To Change ") + caption + QLatin1Char('\n') + currentValue
        + QLatin1Char('\n') + QStringLiteral(" With : ") + QLatin1Char('\n') + newValue;
    if (!askYesNo(question, true))
        return std::nullopt;

    // Only the first matching row changes: by its key when the table has one, else by its rowid.
    const QSqlRecord& first = rows.front();
    QString keyColumn;
    for (const char* k : {"ID", "EMP_ID", "INCR_ID", "PER_ID", "PA_ID", "HOLLYDAY_ID"})
        if (first.indexOf(QLatin1String(k)) >= 0) {
            keyColumn = QLatin1String(k);
            break;
        }
    if (keyColumn.isEmpty()) {
        QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, keyField);
        db::Params p{newValue, currentValue};
        condition.appendTo(update, p);
        db.execute(update, p);
    } else {
        db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, keyField, keyColumn),
                   {newValue, first.value(keyColumn)});
    }
    setLookupsActive(false);
    if (target)
        target->setText(newValue);
    Messages::info(QStringLiteral("Successfully Changed..."));
    return newValue;
}

bool Check_Duplicate_Value(const db::Database& db, const QString& table, const QString& field, const QVariant& value, const QString& idColumn,
                           qint64 id, const SqlFragment& condition)
{
    db::requireColumnReference(table, "Invalid name");
    db::requireColumnReference(field, "Invalid name");
    db::requireColumnReference(idColumn, "Invalid name");
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ? AND %3 <> ?").arg(field, table, idColumn);
    db::Params params{value, id};
    condition.appendTo(sql, params);
    if (db.rows(sql, params).empty())
        return false;
    Messages::info(QStringLiteral("Duplicate Value..."));
    return true;
}

qint64 Employee_Id_From_Name(const db::Database& db, const QString& name)
{
    return CommonFunctions::Id_Of_Name(db, QStringLiteral("EMP"), QStringLiteral("EMP_ID"),
                                       QStringLiteral("EMP_NAME"), name);
}

qint64 EDPS_Id_From_Name(const db::Database& db, const QString& name)
{
    return CommonFunctions::Id_Of_Name(db, QStringLiteral("EDPS"), QStringLiteral("ID"), QStringLiteral("EDPS"),
                                       name);
}

qint64 Leave_Head_Id_From_Name(const db::Database& db, const QString& name)
{
    return CommonFunctions::Id_Of_Name(db, QStringLiteral("LEAVEMST"), QStringLiteral("ID"),
                                       QStringLiteral("LEAVE_HEAD"), name);
}

} // namespace zorv
