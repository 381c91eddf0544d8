#include "masters/forms/averagedaysform.h"
#include "core/payrollcontextbuilder.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "core/salarycycle.h"
#include "core/settings.h"
#include "masters/calendarmasters.h"
#include "ui/entryboxes.h"
#include "masters/forms/masterkeys.h"
#include "security/forms/currentrights.h"
#include "security/userrights.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv {

frmAVERAGE_DAYS::frmAVERAGE_DAYS(QWidget* parent)
    : MenuForm(QStringLiteral("frmAVERAGE_DAYS"), parent)
{
    setWindowTitle(QStringLiteral("Average Working Days"));
    auto* layout = new QVBoxLayout(body());
    auto* grid = new QGridLayout;
    QFont bold = font();
    bold.setBold(true);
    auto* month = new QLabel(QStringLiteral("Month"), body());
    auto* days = new QLabel(QStringLiteral("Days"), body());
    month->setFont(bold);
    days->setFont(bold);
    grid->addWidget(month, 0, 0);
    grid->addWidget(days, 0, 1);
    const QLocale english(QLocale::English);
    // Financial-year order: April to March.
    for (int line = 0; line < 12; ++line) {
        const int m = (line + 3) % 12 + 1;
        auto* box = new QLineEdit(body());
        box->setObjectName(QStringLiteral("MMONTH_DAYS_%1").arg(m));
        box->setMaximumWidth(90);
        MMONTH_DAYS[size_t(m)] = box;
        grid->addWidget(new QLabel(english.monthName(m, QLocale::LongFormat), body()), line + 1, 0);
        grid->addWidget(box, line + 1, 1);
    }
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    cmdSave = new QPushButton(QStringLiteral("&Save"), body());
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), body());
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    layout->addStretch(1);
    new MasterKeys(this);   // Enter moves to the next box

    connect(cmdSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        try {
            unload();
        } catch (const std::exception& e) {
            Messages::error(e, formName(), QStringLiteral("cmdClose_Click"));
        }
    });
    resize(260, 470);
}

frmAVERAGE_DAYS::~frmAVERAGE_DAYS() = default;

void frmAVERAGE_DAYS::Refresh_Grid()
{
    const Session& s = session();
    const auto values = readAverageDays(s.companyDb(), s.settings().number(Setting::AverageWorkingDay));
    for (int m = 1; m <= 12; ++m)
        MMONTH_DAYS[size_t(m)]->setText(QString::number(values[size_t(m)]));
}

bool frmAVERAGE_DAYS::Save()
{
    if (!security::checkRight(QString::fromLatin1(kMenuItem), security::Right::Add))
        return false;
    // Any count of days, fractions included: a company dividing every month by 30 keeps 30 in
    // February too. A box holds the number its text begins with ("25.5 days" is 25.5, blank or
    // "x" 0); only a figure past the amount limit is refused, naming the month.
    const QLocale english(QLocale::English);
    std::array<double, 13> values{};
    for (int line = 0; line < 12; ++line) {
        const int m = (line + 3) % 12 + 1;
        const auto days = readTypedNumber(MMONTH_DAYS[size_t(m)], english.monthName(m, QLocale::LongFormat));
        if (!days)
            return false;
        values[size_t(m)] = *days;
    }
    try {
        const db::Database db = session().companyDb();
        db::Transaction t(db);
        writeAverageDays(db, values);
        t.commit();
        // The current salary month's value becomes the month divisor now (with the setting above 0).
        Init_Average_Days();
    } catch (const std::exception& e) {
        Messages::plain(QStringLiteral("0\n") + failureText(e), Messages::applicationTitle());
        return false;
    }
    // The forms open hear of the divisor.
    publishLoginSession();
    Messages::info(QStringLiteral("Data Saved."));
    return true;
}

} // namespace zorv

#include "moc_averagedaysform.cpp"
