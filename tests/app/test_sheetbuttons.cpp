// With every screen of the program linked, every button of the salary sheet opens what it
// names in every state of the month: a linked window that cannot be opened shows an error box.
#include "app/programforms.h"
#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "foundation/context/salarycalendar.h"
#include "payroll/processing/forms/att1f.h"
#include "tests/masters/mastersfixture.h"
#include "ui/formregistry.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "ui/uiservices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zorv;

namespace {

class SheetButtons : public test::MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        LoginContext& c = ctx();
        c.gCycleDates = payroll::salaryCycleTable(2024, QDate());
        c.gCycleDatesPrev = payroll::salaryCycleTable(2023, QDate());
        c.gMonthDays = 30;
        c.gPFPercent = 12;
        const qint64 location = db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES ('Main')"), {});
        const qint64 basic = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, CAL_FREQ, WORK_DAY, ROUND_OFF, PAYSLIP) "
                                                        "VALUES ('Basic', 'E', 'E', 'MONTHLY', 1, 1, 1)"),
                                         {});
        db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, CAL_FREQ, ROUND_OFF, PAYSLIP, ATT_COL_NO) "
                                   "VALUES ('Advance', 'D', 'D', 'MONTHLY', 1, 1, 1)"),
                    {});
        for (int i = 0; i < 2; ++i) {
            const qint64 emp = addEmployee({{QStringLiteral("DOJ"), QDate(2020, 1, 1)}, {QStringLiteral("LOCATION"), location}});
            db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {emp, basic, 15000 + 1000 * i});
        }
        FormRegistry::clear();
        registerProgramForms();
    }
    void TearDown() override
    {
        FormRegistry::clear();
        UiServices::current().sessions().publish(std::make_shared<Session>());
        MastersTest::TearDown();
    }

    std::unique_ptr<ATT1F> open(const QString& mode)
    {
        publishLoginSession();
        auto f = std::make_unique<ATT1F>();
        f->MCATEGORY = mode;
        f->Form_Load_Event();
        return f;
    }
};

TEST_P(SheetButtons, EveryButtonOpensInEveryStateOfTheMonth)
{
    struct State {
        const char* what;
        std::function<void()> make;
        bool writable;
    } states[] = {
        {"not processed yet", [] {}, true},
        {"processed",
         [this] {
             auto f = open(QStringLiteral("P"));
             f->Command1_Click();
             messages.answer(true);
             f->Command10_Click();
             ASSERT_GT(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0) << messages.texts().join(u'|').toStdString();
         },
         true},
        {"locked", [this] { db().exec(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = 6")); }, false},
        {"a later month processed",
         [this] {
             db().exec(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 0"));
             db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) SELECT EMP_ID, ? FROM EMP WHERE EMP_ID > 0"), {QDate(2024, 7, 1)});
         },
         false},
    };
    messages.setDefaultAnswer(false);
    // The operator cancels every text asked and every list offered.
    setTextAsker([](const QString&, const QString&, const QString&) { return std::optional<QString>(); });
    lookupDialogs().selectItems = [](const LookupRequest&, const LookupAsker&) { return LookupResult{}; };
    QStringList faults;
    for (const State& s : states) {
        SCOPED_TRACE(s.what);
        s.make();
        for (const char* mode : {"P", "S"}) {
            auto f = open(QLatin1String(mode));
            f->setControlVisible(QStringLiteral("Command1"), true);
            bool gridOpened = false;
            for (QAbstractButton* b : f->findChildren<QAbstractButton*>()) {
                if (b->objectName() == QLatin1String("Command3") || !b->isEnabled() || !b->isVisibleTo(f.get()))
                    continue;
                messages.clear();
                const qsizetype modals = services.modalsRun().size();
                // A window shown past the desktop services would wait for an operator: it is
                // closed and named.
                QTimer watchdog;
                watchdog.setInterval(1000);
                QObject::connect(&watchdog, &QTimer::timeout, [&] {
                    if (QWidget* w = QApplication::activeModalWidget()) {
                        faults << QStringLiteral("%1, %2, %3: a window waits for the operator: %4")
                                      .arg(QLatin1String(s.what), QLatin1String(mode), b->objectName(), w->windowTitle());
                        w->close();
                    }
                });
                watchdog.start();
                b->click();
                watchdog.stop();
                for (const auto& e : messages.entries())
                    if (e.kind == MessageSink::Kind::Error || e.kind == MessageSink::Kind::Critical)
                        faults << QStringLiteral("%1, %2, %3 \"%4\": %5").arg(QLatin1String(s.what), QLatin1String(mode), b->objectName(), b->text(), e.text);
                if (b->objectName() == QLatin1String("Command6") && services.modalsRun().size() > modals)
                    gridOpened = true;
            }
            // The column-wise grid opens wherever the month may be written.
            if (QLatin1String(mode) == QLatin1String("P")) {
                EXPECT_EQ(gridOpened, s.writable) << s.what;
            }
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(SQLite, SheetButtons, ::testing::Values(db::Backend::SQLite),
                         [](const auto& info) { return std::string(test::backendName(info.param)); });

} // namespace
