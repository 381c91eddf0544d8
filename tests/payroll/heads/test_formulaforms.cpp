#include "core/logincontext.h"
#include "core/forms/mainf.h"
#include "foundation/context/menurights.h"
#include "payroll/heads/forms/headforms.h"
#include "payroll/heads/forms/edpsf.h"
#include "payroll/heads/forms/frmempsformula.h"
#include "payroll/heads/forms/frmformulagen.h"
#include "payroll/heads/formulatext.h"
#include "payroll/heads/headrecord.h"
#include "platform/paths/paths.h"
#include "security/userrights.h"
#include "tests/payroll/heads/headsfixture.h"
#include "tests/payroll/modalservices.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

using namespace zorv::payroll::heads;

namespace zorv::test {

class FormulaForms : public HeadsTest {
protected:
    // How the formula generator the head form opens is worked: by `steps`, then closed.
    void onGenerator(std::function<void(frmFormulaGen&)> steps)
    {
        services.modal = [steps](QWidget& w) {
            if (auto* g = qobject_cast<frmFormulaGen*>(&w))
                steps(*g);
            return 0;
        };
    }
    ModalServices services;
};

TEST_P(FormulaForms, TheGeneratorComposesTestsAndSavesTheFormula)
{
    const qint64 id = addHead("Conveyance", {"1", "0", "0"}, 3);
    addHead("Basic Pay");
    EDPSF form;
    form.setRightsItem("mnuEarningDeductions");
    form.setMode("M");
    form.keyBox()->setText(QString::number(id));
    form.Validate_Event();
    onGenerator([this, id](frmFormulaGen& g) {
        EXPECT_EQ(g.MQuery->text(), "100");
        EXPECT_EQ(g.MFPRIORITY->text(), "3");
        // The captions: the note, the priority, the three lists and their hints; the head's name
        // stands at the top without one.
        QStringList captions;
        for (const QLabel* label : g.findChildren<QLabel*>())
            captions << label->text();
        captions.sort();
        EXPECT_EQ(captions, (QStringList{"(Double click/Press Insert to add)", "(Double click/Press Insert to add)",
                                         "(Requirement: Knowledge of excel formulas.)", "Field", "Head", "Priority", "Value"}));
        EXPECT_EQ(g.lstTable->count(), 4);
        EXPECT_EQ(g.lstTable->currentItem()->text(), "Salary Comp");
        grab(g, "frmformulagen");
        // a head added while the generator is open shows when its group is chosen again
        addHead("Late Head");
        EXPECT_TRUE(g.lstField->findItems("Late Head_AAMOUNT", Qt::MatchExactly).isEmpty());
        Q_EMIT g.lstTable->itemClicked(g.lstTable->item(0));
        EXPECT_EQ(g.lstField->findItems("Late Head_AAMOUNT", Qt::MatchExactly).size(), 1);
        // No help file in a fresh program folder: the message alone, nothing opened or made.
        QFile help(QDir(paths::reportsFolder()).filePath(QStringLiteral("formula_help.txt")));
        messages.clear();
        g.cmdHelp->click();
        EXPECT_EQ(messages.texts(), QStringList{"Help file not found."});
        EXPECT_TRUE(services.openedFiles().isEmpty());
        EXPECT_FALSE(help.exists());
        // With the help file in the reports folder, the desktop opens it as it stands.
        QDir().mkpath(paths::reportsFolder());
        ASSERT_TRUE(help.open(QIODevice::WriteOnly));
        help.write("our own notes");
        help.close();
        messages.clear();
        g.cmdHelp->click();
        EXPECT_TRUE(messages.texts().isEmpty());
        EXPECT_EQ(services.openedFiles(), QStringList{help.fileName()});
        ASSERT_TRUE(help.open(QIODevice::ReadOnly));
        EXPECT_EQ(help.readAll(), QByteArray("our own notes"));
        help.close();

        // Clear empties the formula and the priority; the arrear flag keeps its state.
        g.MFPRIORITY->setText("7");
        g.CARREARYN->setChecked(true);
        g.cmdClear->click();
        EXPECT_EQ(g.MQuery->text(), "");
        EXPECT_EQ(g.MFPRIORITY->text(), "");
        EXPECT_TRUE(g.CARREARYN->isChecked());
        g.CARREARYN->setChecked(false);
        for (int k : {1, 2})
            g.cmdNumber[size_t(k)]->click();
        g.cmdSymbol[3]->click(); // "/"
        QKeyEvent one(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");
        QApplication::sendEvent(g.lstField, &one);  // a typed digit is a number key
        for (int k : {0, 0})
            g.cmdNumber[size_t(k)]->click();
        EXPECT_EQ(g.MQuery->text(), "12/100");
        g.cmdUndo->click();
        EXPECT_EQ(g.MQuery->text(), "12/10");
        g.cmdSymbol[2]->click(); // "*"
        // the full-month amount of Basic Pay from the salary components
        const auto items = g.lstField->findItems("Basic Pay_BAMOUNT", Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        g.lstField->setCurrentItem(items.front());
        QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
        QApplication::sendEvent(g.lstField, &insert);
        EXPECT_EQ(g.MQuery->text(), "12/10*[Basic Pay_BAMOUNT]");

        g.cmdCheck_Query->click();
        EXPECT_EQ(messages.last(), "Formula tested successfully.");
        // A priority beyond the amount limit is refused at the save in words naming the box, and
        // the stored head keeps its priority 3 and its formula 100.
        g.MFPRIORITY->setText("99999999999");
        messages.clear();
        g.cmdGenerate->click();
        EXPECT_EQ(messages.texts(), QStringList{"Priority can't be above 999999999.99..."});
        EXPECT_EQ(readHead(db(), id)->priority, 3);
        EXPECT_EQ(readHead(db(), id)->formula, joinFormula({"1", "0", "0"}));
        // Otherwise the priority is the box's leading number (a grouped figure whole): none
        // (blank or letters) stores 0.
        const struct {
            const char* typed;
            int stored;
        } priorities[] = {{"abc", 0}, {"", 0}, {"1,000", 1000}, {"12abc", 12}};
        for (const auto& p : priorities) {
            db().exec(QStringLiteral("UPDATE EDPS SET FPRIORITY = 3 WHERE ID = ?"), {id});
            g.MFPRIORITY->setText(QString::fromLatin1(p.typed));
            g.CARREARYN->setChecked(true);
            messages.clear();
            g.cmdGenerate->click();
            EXPECT_EQ(messages.texts(), QStringList{"Formula saved."}) << p.typed;
            EXPECT_EQ(readHead(db(), id)->priority, p.stored) << p.typed;
            EXPECT_EQ(readHead(db(), id)->formula, joinFormula({"1", "2", "/", "1", "0", "*", "[Basic Pay_BAMOUNT]"}))
                << p.typed;
        }
        // Ticked "Based on Days Worked", the save says the same and nothing more.
        db().exec(QStringLiteral("UPDATE EDPS SET WORK_DAY = 1 WHERE ID = ?"), {id});
        messages.clear();
        g.cmdGenerate->click();
        EXPECT_EQ(messages.texts(), QStringList{"Formula saved."});
        db().exec(QStringLiteral("UPDATE EDPS SET WORK_DAY = 0 WHERE ID = ?"), {id});

        // a division by zero is refused and nothing is stored
        g.cmdSymbol[3]->click();
        g.cmdNumber[0]->click();
        messages.clear();
        g.cmdGenerate->click();
        EXPECT_EQ(messages.last(), "Error in formula.....");
        EXPECT_FALSE(messages.contains("Formula saved."));
        // two operators in a row: the same box, nothing more
        g.cmdUndo->click();
        g.cmdUndo->click();
        g.cmdSymbol[2]->click();
        g.cmdSymbol[3]->click();
        g.cmdCheck_Query->click();
        EXPECT_EQ(messages.last(), "Error in formula.....");
        // Typed digits are number keys; every other typed character, the point and the
        // operators included, appends nothing.
        g.cmdClear->click();
        for (const char* typed : {"(", "1", ".", "5", "+", "2", ")", "/", "*", "-", "%", ">", "=", "<", ",", "\"", "a"}) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(typed));
            QApplication::sendEvent(g.lstField, &key);
        }
        EXPECT_EQ(g.MQuery->text(), "152");
    });
    form.cmdFormula->click();
    const HeadRecord h = *readHead(db(), id);
    EXPECT_EQ(h.formula, joinFormula({"1", "2", "/", "1", "0", "*", "[Basic Pay_BAMOUNT]"}));
    EXPECT_EQ(h.priority, 12);
    EXPECT_EQ(h.arrearNotApplicable, 1);

    // Clear and Save removes the formula and the priority without a message.
    onGenerator([this](frmFormulaGen& g) {
        EXPECT_EQ(g.MQuery->text(), "12/10*[Basic Pay_BAMOUNT]");
        g.cmdClear->click();
        EXPECT_EQ(g.MQuery->text(), "");
        EXPECT_EQ(g.MFPRIORITY->text(), "");
        messages.clear();
        g.cmdGenerate->click();
        EXPECT_TRUE(messages.texts().isEmpty());
    });
    form.cmdFormula->click();
    EXPECT_EQ(readHead(db(), id)->formula, "");
    EXPECT_EQ(readHead(db(), id)->priority, 0);
}

// When the test itself cannot run (the user-defined fields cannot be read), the error box
// says so with its own first line and names the Check button, whichever button ran the test;
// nothing is stored.
TEST_P(FormulaForms, ATestThatCannotRunIsToldInTheErrorBox)
{
    const qint64 id = addHead("Conveyance", {"1", "0", "0"}, 3);
    EDPSF form;
    form.setRightsItem("mnuEarningDeductions");
    form.setMode("M");
    form.keyBox()->setText(QString::number(id));
    form.Validate_Event();
    onGenerator([this](frmFormulaGen& g) {
        g.cmdNumber[5]->click();
        db().exec(QStringLiteral("ALTER TABLE UDF_MST RENAME TO UDF_MST_AWAY"));
        for (QPushButton* button : {g.cmdCheck_Query, g.cmdGenerate}) {
            messages.clear();
            button->click();
            ASSERT_EQ(messages.texts().size(), 1) << button->objectName().toStdString();
            const QString box = messages.last();
            EXPECT_TRUE(box.startsWith("An error has been occurr.....\nError Number : ")) << box.toStdString();
            EXPECT_TRUE(box.endsWith("\nModule : frmFormulaGen \nProcedure : cmdCheck_Query_Click ")) << box.toStdString();
        }
        db().exec(QStringLiteral("ALTER TABLE UDF_MST_AWAY RENAME TO UDF_MST"));
    });
    form.cmdFormula->click();
    EXPECT_EQ(readHead(db(), id)->formula, joinFormula({"1", "0", "0"}));
    EXPECT_EQ(readHead(db(), id)->priority, 3);
}

// A generator that cannot read the heads tells so in its error boxes (the group's list and the
// loading of the head) and still opens, with nothing loaded.
TEST_P(FormulaForms, AGeneratorThatCannotReadTheHeadsStillOpens)
{
    const qint64 id = addHead("Conveyance", {"1", "0", "0"}, 3);
    EDPSF form;
    form.setRightsItem("mnuEarningDeductions");
    form.setMode("M");
    form.keyBox()->setText(QString::number(id));
    form.Validate_Event();
    bool opened = false;
    onGenerator([&opened](frmFormulaGen& g) {
        opened = true;
        EXPECT_EQ(g.MQuery->text(), "");
        EXPECT_EQ(g.MFIELD_ID->text(), "");
    });
    db().exec(QStringLiteral("ALTER TABLE EDPS RENAME TO EDPS_AWAY"));
    messages.clear();
    form.cmdFormula->click();
    db().exec(QStringLiteral("ALTER TABLE EDPS_AWAY RENAME TO EDPS"));
    EXPECT_TRUE(opened);
    QStringList procedures;
    for (const QString& box : messages.texts())
        if (box.startsWith("An error has been occur.....\n") && box.contains("\nModule : frmFormulaGen \n"))
            procedures << box.section("Procedure : ", 1).trimmed();
    EXPECT_EQ(procedures, (QStringList{"lstTable_Click", "FORM_LOAD_EVENT"})) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(readHead(db(), id)->formula, joinFormula({"1", "0", "0"}));
}

TEST_P(FormulaForms, TheAssignmentRemovesAnUntickedHolderWhateverItsAmount)
{
    const qint64 head = addHead("Formula Head", {"1"});
    const qint64 pune = addLocation("Pune");
    const qint64 holder = addEmployee({{"LOCATION", pune}});
    const qint64 other = addEmployee({{"LOCATION", pune}});
    db().insert("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 900)", {holder, head});

    frmEMPS_Formula form;
    form.Form_Load_Event();
    ASSERT_EQ(form.cmbEDPS->count(), 1);
    ASSERT_EQ(form.lstEMP->count(), 2);
    EXPECT_EQ(form.lstEMP->item(0)->data(Qt::UserRole).toLongLong(), holder);
    EXPECT_EQ(form.lstEMP->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form.lblEmpTotal->text(), "1");
    grab(form, "frmemps_formula");

    // nothing ticked: refused, nothing removed
    form.lstEMP->item(0)->setCheckState(Qt::Unchecked);
    form.cmdSave->click();
    EXPECT_EQ(messages.last(), "Please select the Employees.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM EMPS WHERE EDPS_ID = ?", {head}), 1);

    form.lstEMP->item(1)->setCheckState(Qt::Checked);
    messages.clear();
    form.cmdSave->click();
    EXPECT_EQ(messages.texts(), QStringList{"EDPS updated."});
    EXPECT_EQ(count("SELECT COUNT(*) FROM EMPS WHERE EDPS_ID = ? AND EMP_ID = ?", {head, holder}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM EMPS WHERE EDPS_ID = ? AND EMP_ID = ? AND AMOUNT = 0", {head, other}), 1);
    EXPECT_EQ(form.lstEMP->item(0)->checkState(), Qt::Unchecked);

    // a user without the edit right on the employee master cannot save
    logOnClerk("mnuEmployeeMaster", true, false, false);
    form.Form_Load_Event();
    EXPECT_FALSE(form.cmdSave->isEnabled());
    form.cmdSave_Click();
    EXPECT_EQ(messages.last(), security::rightRefusedText());

    frmEMPS_Formula empty;
    db().execute("UPDATE EDPS SET FORMULA1 = ''");
    empty.Form_Load_Event();
    empty.cmdSave_Click();
    EXPECT_EQ(messages.last(), "Please select the EDPS Heads.");
}

// The assignment form's loading that cannot read the heads is told in its own error box, once,
// and leaves the form empty.
TEST_P(FormulaForms, AnAssignmentThatCannotReadTheHeadsToldByItsLoading)
{
    addHead("Formula Head", {"1"});
    frmEMPS_Formula form;
    db().exec(QStringLiteral("ALTER TABLE EDPS RENAME TO EDPS_AWAY"));
    messages.clear();
    form.Form_Load_Event();
    db().exec(QStringLiteral("ALTER TABLE EDPS_AWAY RENAME TO EDPS"));
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(messages.last().startsWith("An error has been occur.....\nError Number : ")) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().endsWith("\nModule : frmEMPS_Formula \nProcedure : Form_Load_Event "))
        << messages.last().toStdString();
    EXPECT_EQ(form.cmbEDPS->count(), 0);
    EXPECT_EQ(form.lstEMP->count(), 0);
}

ZORV_INSTANTIATE_BACKENDS(FormulaForms);

} // namespace zorv::test
