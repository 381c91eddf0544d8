#include "payroll/heads/forms/frmformulagen.h"
#include "payroll/heads/formulacycles.h"
#include "payroll/heads/formulatext.h"
#include "ui/uiservices.h"
#include "foundation/common/messages.h"
#include "ui/formguard.h"
#include "masters/forms/masterrights.h"
#include "payroll/heads/headrecord.h"
#include "platform/paths/paths.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zorv {

using namespace payroll::heads;

namespace {

const char* const kSymbols[] = {"+", "-", "*", "/", "%", "(", ")", "<", ">", "=", ",", "\"",
                                "IF", "AND", "OR", "MIN", "MAX", "ROUND", "SUM", "LEN", "YEAR", "MONTH"};
const char* const kNumbers[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "."};

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmFormulaGen::frmFormulaGen(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFormulaGen"));
    setWindowTitle(QStringLiteral("Formula Generator"));
    setModal(true);

    MFIELD_NAME = new QLineEdit(this);
    MFIELD_NAME->setObjectName(QStringLiteral("MFIELD_NAME"));
    MFIELD_NAME->setReadOnly(true);
    MFIELD_ID = new QLineEdit(this);
    MFIELD_ID->setObjectName(QStringLiteral("MFIELD_ID"));
    MFIELD_ID->hide();
    MQuery = new QLineEdit(this);
    MQuery->setObjectName(QStringLiteral("MQuery"));
    MQuery->setReadOnly(true); // the formula changes only through the keys and lists
    QFont mono = MQuery->font();
    mono.setPointSizeF(mono.pointSizeF() * 1.15);
    MQuery->setFont(mono);
    MQuery->setMinimumHeight(32);

    auto* operators = new QGroupBox(QStringLiteral("Operators"), this);
    auto* opGrid = new QGridLayout(operators);
    for (int i = 0; i < int(std::size(kSymbols)); ++i) {
        QPushButton* b = button(operators, QStringLiteral("cmdSymbol_%1").arg(i), QString::fromLatin1(kSymbols[i]));
        b->setMinimumWidth(56);
        opGrid->addWidget(b, i / 6, i % 6);
        cmdSymbol.push_back(b);
        connect(b, &QPushButton::clicked, this, [this, i] { guarded("cmdSymbol_Click", [this, i] { cmdSymbol_Click(i); }); });
    }
    auto* numbers = new QGroupBox(QStringLiteral("Numeric Values"), this);
    auto* numGrid = new QGridLayout(numbers);
    const int numberPlace[][2] = {{3, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 0}, {1, 1}, {1, 2}, {0, 0}, {0, 1}, {0, 2}, {3, 1}};
    for (int i = 0; i < int(std::size(kNumbers)); ++i) {
        QPushButton* b = button(numbers, QStringLiteral("cmdNumber_%1").arg(i), QString::fromLatin1(kNumbers[i]));
        b->setMinimumWidth(40);
        numGrid->addWidget(b, numberPlace[i][0], numberPlace[i][1]);
        cmdNumber.push_back(b);
        connect(b, &QPushButton::clicked, this, [this, i] { guarded("cmdNumber_Click", [this, i] { cmdNumber_Click(i); }); });
    }

    auto* side = new QVBoxLayout;
    cmdGenerate = button(this, QStringLiteral("cmdGenerate"), QStringLiteral("&Save"));
    cmdCheck_Query = button(this, QStringLiteral("cmdCheck_Query"), QStringLiteral("C&heck"));
    cmdClear = button(this, QStringLiteral("cmdClear"), QStringLiteral("C&lear"));
    cmdUndo = button(this, QStringLiteral("cmdUndo"), QStringLiteral("&Undo"));
    cmdClose = button(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    cmdHelp = button(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    for (QPushButton* b : {cmdGenerate, cmdCheck_Query, cmdClear, cmdUndo, cmdClose, cmdHelp})
        side->addWidget(b);
    side->addSpacing(8);
    side->addWidget(new QLabel(QStringLiteral("Priority"), this));
    MFPRIORITY = new QLineEdit(this);
    MFPRIORITY->setObjectName(QStringLiteral("MFPRIORITY"));
    side->addWidget(MFPRIORITY);
    CARREARYN = new QCheckBox(QStringLiteral("Arrear Not Applicable"), this);
    CARREARYN->setObjectName(QStringLiteral("CARREARYN"));
    side->addWidget(CARREARYN);
    side->addStretch(1);

    auto list = [this](const char* name) {
        auto* l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumHeight(180);
        return l;
    };
    lstTable = list("lstTable");
    lstField = list("lstField");
    lstValue = list("lstValue");
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Head"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Field"), this), 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Value"), this), 0, 2);
    lists->addWidget(lstTable, 1, 0);
    lists->addWidget(lstField, 1, 1);
    lists->addWidget(lstValue, 1, 2);
    lists->addWidget(new QLabel(QStringLiteral("(Double click/Press Insert to add)"), this), 2, 1);
    lists->addWidget(new QLabel(QStringLiteral("(Double click/Press Insert to add)"), this), 2, 2);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 2);
    lists->setColumnStretch(2, 2);

    auto* keys = new QHBoxLayout;
    keys->addWidget(operators, 3);
    keys->addWidget(numbers, 1);
    auto* centre = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(MFIELD_NAME, 1);
    top->addWidget(new QLabel(QStringLiteral("(Requirement: Knowledge of excel formulas.)"), this));
    centre->addLayout(top);
    centre->addWidget(MQuery);
    centre->addLayout(keys);
    auto* upper = new QHBoxLayout;
    upper->addLayout(centre, 1);
    upper->addLayout(side);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(upper);
    outer->addLayout(lists, 1);

    connect(lstTable, &QListWidget::currentRowChanged, this, [this] { guarded("lstTable_Click", [this] { lstTable_Click(); }); });
    // Choosing the shown group again reads it afresh.
    connect(lstTable, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (lstTable->row(item) == lstTable->currentRow())
            guarded("lstTable_Click", [this] { lstTable_Click(); });
    });
    connect(lstField, &QListWidget::currentRowChanged, this, [this] { guarded("lstField_Click", [this] { lstField_Click(); }); });
    connect(lstField, &QListWidget::itemDoubleClicked, this, [this] { guarded("lstField_DblClick", [this] { addField(); }); });
    connect(lstValue, &QListWidget::itemDoubleClicked, this, [this] { guarded("lstValue_DblClick", [this] { addValue(); }); });
    connect(cmdUndo, &QPushButton::clicked, this, [this] { guarded("cmdUndo_Click", [this] { cmdUndo_Click(); }); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { guarded("cmdClear_Click", [this] { cmdClear_Click(); }); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { guarded("cmdHelp_Click", [this] { cmdHelp_Click(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdCheck_Query, &QPushButton::clicked, this,
            [this] { guarded("cmdCheck_Query_Click", [this] { cmdCheck_Query_Click(); }); });
    connect(cmdGenerate, &QPushButton::clicked, this, [this] { guarded("cmdGenerate_Click", [this] { cmdGenerate_Click(); }); });

    // Typed digits act as the number keys, except in the priority box.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != MFPRIORITY)
            w->installEventFilter(this);
    resize(1000, 640);
}

bool frmFormulaGen::guarded(const char* procedure, const std::function<void()>& body)
{
    return runGuarded(objectName(), procedure, body);
}

void frmFormulaGen::setRights(const QString& menuItem, security::Right right)
{
    m_rightsItem = menuItem;
    m_right = right;
}

bool frmFormulaGen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9') {
            cmdNumber_Click(text.at(0).unicode() - u'0');
            return true;
        }
        if (key->key() == Qt::Key_Insert && (watched == lstField || watched == lstValue)) {
            guarded(watched == lstField ? "lstField_KeyDown" : "lstValue_KeyDown",
                    [this, watched] { watched == lstField ? addField() : addValue(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmFormulaGen::Clear_Item()
{
    MQuery->clear();
    MFPRIORITY->clear();
    MFIELD_ID->clear();
    CARREARYN->setChecked(false);
    lstField->clear();
    lstValue->clear();
}

void frmFormulaGen::Form_Load_Event()
{
    // A failure is shown here and ends the loading; the form still opens with what it holds.
    guarded("FORM_LOAD_EVENT", [this] { loadHead(); });
}

void frmFormulaGen::loadHead()
{
    m_tokens = FormulaTokens();
    Clear_Item();
    lstTable->blockSignals(true);
    lstTable->clear();
    lstTable->blockSignals(false);
    m_catalogues.clear();
    if (MTABLE != u"EDPS")
        return;
    const db::Database& db = UiServices::current().session()->companyDb();
    for (CatalogueGroup g : catalogueGroups())
        lstTable->addItem(catalogueGroupText(g));
    // Each group is built on its own, the salary components last so that they stay shown.
    for (int row : {3, 1, 2, 0})
        lstTable->setCurrentRow(row);
    if (MFIELD_NAME->text().isEmpty())
        return;
    const auto head = readHeadByName(db, MFIELD_NAME->text());
    if (!head)
        return;
    MFIELD_ID->setText(QString::number(head->id));
    if (!head->formula.isEmpty())
        m_tokens = FormulaTokens(head->formula);
    FILL_QUERRY(QString());
    MFPRIORITY->setText(QString::number(head->priority));
    CARREARYN->setChecked(head->arrearNotApplicable == 1);
}

CatalogueGroup frmFormulaGen::currentGroup() const
{
    const int row = lstTable->currentRow();
    return row >= 0 && row < 4 ? catalogueGroups()[size_t(row)] : CatalogueGroup::SalaryComp;
}

void frmFormulaGen::lstTable_Click()
{
    lstField->clear();
    lstValue->clear();
    if (lstTable->currentRow() < 0)
        return;
    const CatalogueGroup g = currentGroup();
    auto& entries = m_catalogues[g];
    entries = catalogueEntries(UiServices::current().session()->companyDb(), g);
    lstField->blockSignals(true);
    for (const CatalogueEntry& e : entries)
        lstField->addItem(e.text);
    lstField->setCurrentRow(-1);
    lstField->blockSignals(false);
}

void frmFormulaGen::lstField_Click()
{
    lstValue->clear();
    const QListWidgetItem* item = lstField->currentItem();
    if (!item)
        return;
    lstValue->addItems(catalogueValues(UiServices::current().session()->companyDb(), currentGroup(), item->text()));
}

void frmFormulaGen::addField()
{
    const int row = lstField->currentRow();
    const auto& entries = m_catalogues[currentGroup()];
    if (row < 0 || size_t(row) >= entries.size())
        return;
    FILL_QUERRY(entries[size_t(row)].token);
}

void frmFormulaGen::addValue()
{
    if (const QListWidgetItem* item = lstValue->currentItem())
        FILL_QUERRY(valueToken(item->text()));
}

void frmFormulaGen::cmdNumber_Click(int index)
{
    if (index >= 0 && index < int(std::size(kNumbers)))
        FILL_QUERRY(QString::fromLatin1(kNumbers[index]));
}

void frmFormulaGen::cmdSymbol_Click(int index)
{
    if (index >= 0 && index < int(std::size(kSymbols)))
        FILL_QUERRY(QString::fromLatin1(kSymbols[index]));
}

void frmFormulaGen::FILL_QUERRY(const QString& token)
{
    m_tokens.append(token);
    MQuery->setText(m_tokens.readable());
}

void frmFormulaGen::cmdUndo_Click()
{
    m_tokens.undo();
    MQuery->setText(m_tokens.readable());
}

void frmFormulaGen::cmdClear_Click()
{
    // The formula and the priority go; the arrear flag keeps its state.
    m_tokens.clear();
    MQuery->clear();
    MFPRIORITY->clear();
}

void frmFormulaGen::cmdHelp_Click()
{
    const QString file = QDir(paths::reportsFolder()).filePath(QStringLiteral("formula_help.txt"));
    if (!QFileInfo::exists(file)) {
        Messages::info(QStringLiteral("Help file not found."));
        return;
    }
    UiServices::current().openFile(file);
}

bool frmFormulaGen::Evaluate_Test_Formula()
{
    FormulaResult r;
    try {
        r = testFormula(UiServices::current().session()->companyDb(), m_tokens.tokens());
    } catch (const std::exception& e) {
        // The test itself failed (not the formula): the error box with its own first line, named
        // after the Check button whichever button ran the test.
        const QString box = Messages::errorText(0, failureText(e), objectName(),
                                                QStringLiteral("cmdCheck_Query_Click"));
        Messages::critical(QStringLiteral("An error has been occurr.....") + box.mid(box.indexOf(u'\n')),
                           QString::fromLatin1(Messages::kErrorTitle));
        return false;
    }
    if (r.ok)
        return true;
    Messages::critical(QStringLiteral("Error in formula....."), QString::fromLatin1(Messages::kErrorTitle));
    return false;
}

void frmFormulaGen::cmdCheck_Query_Click()
{
    if (Evaluate_Test_Formula())
        Messages::info(QStringLiteral("Formula tested successfully."));
}

void frmFormulaGen::cmdGenerate_Click()
{
    if (!mayWrite(m_rightsItem, m_right))
        return;
    const db::Database& db = UiServices::current().session()->companyDb();
    const qint64 id = qint64(leadingNumber(MFIELD_ID->text()));
    const bool clearing = m_tokens.readable().isEmpty();
    QString refusal;
    const std::optional<int> priority = clearing ? 0 : typedFormulaPriority(MFPRIORITY->text(), &refusal);
    if (!priority) {
        Messages::info(refusal);
        MFPRIORITY->setFocus();
        return;
    }
    if (!clearing && !Evaluate_Test_Formula())
        return;
    FormulaSave saved;
    QStringList cycle;
    {
        db::Transaction t(db);
        saved = saveHeadFormula(db, id, m_tokens.tokens(), *priority, CARREARYN->isChecked(), &cycle);
        t.commit();
    }
    switch (saved) {
    case FormulaSave::Saved:
        Messages::info(QStringLiteral("Formula saved."));
        break;
    case FormulaSave::Cleared:
        break;
    case FormulaSave::TooLong:
        Messages::info(QStringLiteral("The formula is longer than %1 characters; it is not saved...").arg(kMaxFormulaLength));
        break;
    case FormulaSave::HeadNotFound:
        Messages::info(QStringLiteral("Save the salary head before its formula..."));
        break;
    case FormulaSave::Cycle:
        Messages::critical(QStringLiteral("Error in formula.....\n") + cycleMessages({cycle}).join(u'\n')
                               + QStringLiteral("\nThe formula is not saved."),
                           QString::fromLatin1(Messages::kErrorTitle));
        break;
    }
}

} // namespace zorv

#include "moc_frmformulagen.cpp"
