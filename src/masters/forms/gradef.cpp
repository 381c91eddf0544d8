#include "masters/forms/gradef.h"
#include "foundation/context/typednumber.h"
#include "ui/widgethelpers.h"
#include "foundation/context/settingvalues.h"
#include "foundation/common/commonfunctions.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "foundation/common/messages.h"
#include "masters/calendarmasters.h"
#include "ui/entryboxes.h"
#include "masters/forms/leavecheck.h"
#include "masters/forms/masterkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv {

namespace {

PagedMasterSpec gradeSpec()
{
    PagedMasterSpec s;
    s.serialHeading = QStringLiteral(" Sno.");
    s.widthsInPercent = true;
    s.serialWidth = 4;
    s.columns = {{QStringLiteral("Grade"), 96}};
    s.zeroText = QStringLiteral("0 Records");
    s.panel = QRect(px(2640), px(1560), px(8325), px(4815));
    s.findButton = QStringLiteral("Command16");
    s.okCaption = QStringLiteral("&OK");
    s.editNotFoundText = QStringLiteral("Record Not Found...");
    s.deleteNotFoundText = QStringLiteral("Record Not found...");
    s.usage.category = QStringLiteral("GRADE");
    s.usage.uses = masterReferences(QStringLiteral("GRADE"));
    return s;
}

QLineEdit* box(QWidget* parent, const char* name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QPushButton* pushButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QTableWidget* defaultsGrid(QWidget* parent, const char* name, const QStringList& headings)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setColumnCount(int(headings.size()));
    g->setHorizontalHeaderLabels(headings);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(20);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setColumnWidth(0, 260);
    return g;
}

void fillDefaultsGrid(QTableWidget* g, const std::vector<QSqlRecord>& rows)
{
    g->setRowCount(0);
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < 2; ++c) {
            const QVariant v = rows[size_t(r)].value(c);
            g->setItem(r, c, new QTableWidgetItem(c == 1 ? QString::number(v.toDouble()) : v.toString()));
        }
}

QString numberText(double v)
{
    return QString::number(v);
}

} // namespace

GRADEF::GRADEF(QWidget* parent)
    : Paged_Master_Form(QStringLiteral("GRADEF"), gradeSpec(), parent)
{
    buildPanel();
}

GRADEF::~GRADEF() = default;

void GRADEF::buildPanel()
{
    SSTab1->setTabText(DetailsPage, QStringLiteral("Grade Details"));
    QWidget* details = panelPage();
    QFormLayout* f = panelFields();
    MGRADE = box(details, "MGRADE");
    MSUBSIDY = box(details, "MSUBSIDY");
    MHRA_PERCENT = box(details, "MHRA_PERCENT");
    MITAX_BONUS_PERCENT = box(details, "MITAX_BONUS_PERCENT");
    MBONUS_PERCENT = box(details, "MBONUS_PERCENT");
    MEX_GRATIA_PERCENT = box(details, "MEX_GRATIA_PERCENT");
    MSA_PERCENT = box(details, "MSA_PERCENT");
    f->addRow(QStringLiteral("Grade Description"), MGRADE);
    f->addRow(QStringLiteral("Maximum Limit For Subsidy"), MSUBSIDY);
    f->addRow(QStringLiteral("HRA Percent"), MHRA_PERCENT);
    f->addRow(QStringLiteral("ITAX Percent For Bonus"), MITAX_BONUS_PERCENT);
    f->addRow(QStringLiteral("Bonus Percent"), MBONUS_PERCENT);
    f->addRow(QStringLiteral("Ex-Gratia Percent"), MEX_GRATIA_PERCENT);
    f->addRow(QStringLiteral("Super Annuation Percent"), MSA_PERCENT);

    // Earning/Ded./Perks
    auto* heads = new QWidget(SSTab1);
    auto* hl = new QVBoxLayout(heads);
    auto* hf = new QFormLayout;
    MEDPS = box(heads, "MEDPS");
    MAMOUNT = box(heads, "MAMOUNT");
    hf->addRow(QStringLiteral("Earning/Deduction/Perks"), MEDPS);
    hf->addRow(QStringLiteral("Amount"), MAMOUNT);
    hl->addLayout(hf);
    DataGrid2 = defaultsGrid(heads, "DataGrid2", {QStringLiteral("EDSP"), QStringLiteral("Amount")});
    hl->addWidget(DataGrid2, 1);
    auto* hb = new QHBoxLayout;
    Command5 = pushButton(heads, "Command5", "Save");
    Command11 = pushButton(heads, "Command11", "Delete");
    Command12 = pushButton(heads, "Command12", "Close");
    hb->addStretch(1);
    for (QPushButton* b : {Command5, Command11, Command12})
        hb->addWidget(b);
    hl->addLayout(hb);
    SSTab1->addTab(heads, QStringLiteral("Earning/Ded./Perks"));

    // Leaves
    auto* leaves = new QWidget(SSTab1);
    auto* ll = new QVBoxLayout(leaves);
    auto* lf = new QFormLayout;
    MLEAVE_HEAD = box(leaves, "MLEAVE_HEAD");
    MQTY = box(leaves, "MQTY");
    lf->addRow(QStringLiteral("Leave Head"), MLEAVE_HEAD);
    lf->addRow(QStringLiteral("No. of Leaves"), MQTY);
    ll->addLayout(lf);
    DataGrid3 = defaultsGrid(leaves, "DataGrid3", {QStringLiteral("LEAVE_HEAD"), QStringLiteral("QTY")});
    ll->addWidget(DataGrid3, 1);
    auto* lb = new QHBoxLayout;
    Command15 = pushButton(leaves, "Command15", "Save");
    Command14 = pushButton(leaves, "Command14", "Delete");
    Command13 = pushButton(leaves, "Command13", "Close");
    lb->addStretch(1);
    for (QPushButton* b : {Command15, Command14, Command13})
        lb->addWidget(b);
    ll->addLayout(lb);
    SSTab1->addTab(leaves, QStringLiteral("Leaves"));

    // Weekly Off
    auto* weekly = new QWidget(SSTab1);
    auto* wl = new QHBoxLayout(weekly);
    auto* days = new QVBoxLayout;
    const char* dayNames[] = {"CSUN", "CMON", "CTUE", "CWED", "CTHI", "CFRI", "CSAT"};
    const char* dayCaptions[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int d = 0; d < 7; ++d) {
        auto* c = new QCheckBox(QString::fromLatin1(dayCaptions[d]), weekly);
        c->setObjectName(QString::fromLatin1(dayNames[d]));
        weekDays[size_t(d)] = c;
        days->addWidget(c);
    }
    days->addStretch(1);
    wl->addLayout(days);
    auto* frame = new QGroupBox(QStringLiteral("For Saturday"), weekly);
    auto* fl = new QGridLayout(frame);
    const char* satCaptions[] = {"Ist", "IInd", "IIIrd", "IVth", "Vth"};
    for (int s = 0; s < 5; ++s) {
        auto* c = new QCheckBox(QString::fromLatin1(satCaptions[s]), frame);
        c->setObjectName(QStringLiteral("CSAT%1").arg(s + 1));
        auto* combo = new QComboBox(frame);
        combo->setObjectName(QStringLiteral("cmbSAT%1").arg(s + 1));
        combo->addItems({QStringLiteral("FULL"), QStringLiteral("HALF")});
        combo->setCurrentIndex(-1);
        saturdays[size_t(s)] = c;
        saturdayChoices[size_t(s)] = combo;
        fl->addWidget(c, s, 0);
        fl->addWidget(combo, s, 1);
        connect(c, &QCheckBox::toggled, this, [combo](bool on) {
            if (!on)
                combo->setCurrentIndex(-1);
            else if (combo->currentIndex() < 0)
                combo->setCurrentIndex(0);
        });
    }
    wl->addWidget(frame);
    wl->addStretch(1);
    SSTab1->addTab(weekly, QStringLiteral("Weekly Off"));

    // Lookups and the checks on leaving a field
    keys()->addLookup(MEDPS, [](QLineEdit* b) {
        Func_Help(QStringLiteral("EDPS"), QStringLiteral("EDPS"), b->text(), {}, b, QStringLiteral("Earning/Deduction/Perks"));
    });
    keys()->addLookup(MLEAVE_HEAD, [](QLineEdit* b) {
        Func_Help(QStringLiteral("LEAVE_HEAD"), QStringLiteral("LEAVEMST"), b->text(), {}, b, QStringLiteral("Leave Head"));
    });
    new LeaveCheck(MGRADE, [this] { return Validate_Grade_Name(); }, {okButton, anotherButton, cancelButton});
    new LeaveCheck(MEDPS, [this] { return Validate_EDPS(); }, {Command5, Command11, Command12});
    new LeaveCheck(MLEAVE_HEAD, [this] { return Validate_Leave_Head(); }, {Command15, Command14, Command13});

    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
        guarded("SSTab1_Click", [this, index] { pageChanged(index); });
    });
    connect(Command5, &QPushButton::clicked, this, [this] { guarded("Command5_Click", [this] { Save_EDPS(); }); });
    connect(Command11, &QPushButton::clicked, this, [this] { guarded("Command11_Click", [this] { Delete_EDPS(); }); });
    connect(Command15, &QPushButton::clicked, this, [this] { guarded("Command15_Click", [this] { Save_Leave(); }); });
    connect(Command14, &QPushButton::clicked, this, [this] { guarded("Command14_Click", [this] { Delete_Leave(); }); });
    for (QPushButton* close : {Command12, Command13})
        connect(close, &QPushButton::clicked, this, [this] { guarded("Close_Click", [this] { Cancel_Item(); }); });
    // A row reached by click or arrow key is taken into the boxes.
    connect(DataGrid2, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_filling)
            guarded("DataGrid2_KeyDown", [this, row] { takeHeadRow(row); });
    });
    connect(DataGrid2, &QTableWidget::cellClicked, this,
            [this](int row) { guarded("DataGrid2_Click", [this, row] { takeHeadRow(row); }); });
    connect(DataGrid3, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_filling)
            guarded("DataGrid3_KeyDown", [this, row] { takeLeaveRow(row); });
    });
    connect(DataGrid3, &QTableWidget::cellClicked, this,
            [this](int row) { guarded("DataGrid3_Click", [this, row] { takeLeaveRow(row); }); });
    const auto previous = keys()->preview;
    keys()->preview = [this, previous](QKeyEvent* e) {
        if (e->key() == Qt::Key_F12) {
            if (DataGrid2->hasFocus())
                guarded("DataGrid2_KeyDown", [this] { takeHeadRow(DataGrid2->currentRow()); });
            else if (DataGrid3->hasFocus())
                guarded("DataGrid3_KeyDown", [this] { takeLeaveRow(DataGrid3->currentRow()); });
            return true;
        }
        return previous ? previous(e) : false;
    };
}

QWidget* GRADEF::firstField() const
{
    return MGRADE;
}

qint64 GRADEF::gradeId() const
{
    return qint64(payroll::leadingNumber(MFIELD_ID->text()));
}

// ---- list ----

SqlFragment GRADEF::listQuery() const
{
    return {QStringLiteral("SELECT ID, GRADE FROM GRADE ORDER BY GRADE, ID"), {}};
}

PagedRow GRADEF::listRow(const QSqlRecord& record) const
{
    return {record.value(0).toLongLong(), {record.value(1).toString()}};
}

void GRADEF::Find_Lookup()
{
    Func_Help(QStringLiteral("GRADE"), QStringLiteral("GRADE"), QString(), {}, MFIND_TEXT,
              QStringLiteral("Find Grade Heads..."));
}

// ---- panel ----

void GRADEF::New_Item()
{
    Paged_Master_Form::New_Item();
    ladd_modify->setText(QStringLiteral("Add New ") + LTITLE->text());
}

void GRADEF::Edit_Item()
{
    Paged_Master_Form::Edit_Item();
    if (panelOpen())
        ladd_modify->setText(QStringLiteral("Modify ") + LTITLE->text());
}

void GRADEF::Clear_Item()
{
    SSTab1->setCurrentIndex(DetailsPage);
    for (QLineEdit* b : {MGRADE, MSUBSIDY, MHRA_PERCENT, MITAX_BONUS_PERCENT, MBONUS_PERCENT, MEX_GRATIA_PERCENT,
                         MSA_PERCENT, MEDPS, MAMOUNT, MLEAVE_HEAD, MQTY})
        b->clear();
    for (QCheckBox* c : weekDays)
        c->setChecked(false);
    for (QCheckBox* c : saturdays)
        c->setChecked(false);
    for (QComboBox* c : saturdayChoices)
        c->setCurrentIndex(-1);
    m_filling = true;
    DataGrid2->setRowCount(0);
    DataGrid3->setRowCount(0);
    m_filling = false;
}

bool GRADEF::Populate_Item(qint64 id)
{
    Clear_Item();
    const auto g = readGrade(session().companyDb(), id);
    if (!g)
        return false;
    setLookupsActive(false);
    MGRADE->setText(g->grade);
    MSUBSIDY->setText(numberText(g->subsidy));
    MHRA_PERCENT->setText(numberText(g->hraPercent));
    MITAX_BONUS_PERCENT->setText(numberText(g->itaxBonusPercent));
    MBONUS_PERCENT->setText(numberText(g->bonusPercent));
    MEX_GRATIA_PERCENT->setText(numberText(g->exGratiaPercent));
    MSA_PERCENT->setText(numberText(g->saPercent));
    for (int d = 0; d < 7; ++d)
        weekDays[size_t(d)]->setChecked(g->weeklyOff[size_t(d)] == 1);
    for (int s = 0; s < 5; ++s) {
        const int rule = g->saturday[size_t(s)];
        const bool off = rule == SaturdayFullOff || rule == SaturdayHalfOff;
        saturdays[size_t(s)]->setChecked(off);
        saturdayChoices[size_t(s)]->setCurrentIndex(off ? rule - 1 : -1);
    }
    return true;
}

bool GRADEF::Validate_Grade_Name()
{
    return !Check_Duplicate_Value(session().companyDb(), QStringLiteral("GRADE"), QStringLiteral("GRADE"), MGRADE->text(), QStringLiteral("ID"),
                                  gradeId());
}

bool GRADEF::Validate_Item()
{
    if (MGRADE->text().isEmpty()) {
        MGRADE->setFocus();
        Messages::info(QStringLiteral("Grade Can't Be Blank..."));
        return false;
    }
    // The name's own check runs again here: a click on a button leaves the box without it.
    if (!Validate_Grade_Name()) {
        SSTab1->setCurrentIndex(DetailsPage);
        MGRADE->setFocus();
        return false;
    }
    for (const auto& [box, caption] : numberFields())
        if (!readTypedNumber(box, caption))
            return false;
    return true;
}

// The six numbers are the numbers their texts begin with ("40%" is 40, "abc" 0); a negative or a
// percent above 100 is kept. Only a figure past the amount limit is refused, by its caption.
std::vector<std::pair<QLineEdit*, QString>> GRADEF::numberFields() const
{
    return {{MSUBSIDY, QStringLiteral("Maximum Limit For Subsidy")},   {MHRA_PERCENT, QStringLiteral("HRA Percent")},
            {MITAX_BONUS_PERCENT, QStringLiteral("ITAX Percent For Bonus")}, {MBONUS_PERCENT, QStringLiteral("Bonus Percent")},
            {MEX_GRATIA_PERCENT, QStringLiteral("Ex-Gratia Percent")},  {MSA_PERCENT, QStringLiteral("Super Annuation Percent")}};
}

PagedRow GRADEF::Commit_Record(const db::Database& db)
{
    GradeRecord g;
    g.id = gradeId();
    g.grade = MGRADE->text();
    const auto fields = numberFields();
    double* numbers[] = {&g.subsidy, &g.hraPercent, &g.itaxBonusPercent, &g.bonusPercent, &g.exGratiaPercent, &g.saPercent};
    for (size_t i = 0; i < fields.size(); ++i)
        *numbers[i] = payroll::typedNumber(fields[i].first->text());
    for (int d = 0; d < 7; ++d)
        g.weeklyOff[size_t(d)] = weekDays[size_t(d)]->isChecked() ? 1 : 0;
    for (int s = 0; s < 5; ++s)
        g.saturday[size_t(s)] = saturdayRule(saturdays[size_t(s)]->isChecked(), saturdayChoices[size_t(s)]->currentText());
    const qint64 id = writeGrade(db, g);
    return {id, {MGRADE->text()}};
}

bool GRADEF::Save_Record(bool another, bool close)
{
    if (!maySave())
        return false;
    return close ? Write_Record(another) : Store_Record();
}

bool GRADEF::Record_Exists(qint64 id) const
{
    return readGrade(session().companyDb(), id).has_value();
}

void GRADEF::Delete_Record(const db::Database& db, qint64 id)
{
    deleteGrade(db, id);
}

void GRADEF::pageChanged(int index)
{
    if (m_changingPage || index == DetailsPage || !panelOpen())
        return;
    if (gradeId() == 0) {
        Save_Record(false, false);
        if (gradeId() == 0) {
            m_changingPage = true;
            SSTab1->setCurrentIndex(DetailsPage);
            m_changingPage = false;
            return;
        }
    }
    if (index == HeadsPage) {
        MEDPS->setFocus();
        Refresh_EDPS_Grid();
    } else if (index == LeavesPage) {
        MLEAVE_HEAD->setFocus();
        Refresh_LEAVE_Grid();
    }
}

// ---- default heads and leave quotas ----

void GRADEF::Refresh_EDPS_Grid()
{
    m_filling = true;
    fillDefaultsGrid(DataGrid2, session().companyDb().rows(
                                    QStringLiteral("SELECT EDPS.EDPS, GRADES.AMOUNT, EDPS.E_D FROM EDPS, GRADES "
                                                   "WHERE GRADES.EDPS_ID = EDPS.ID AND GRADES.GRADE_ID = ? "
                                                   "ORDER BY EDPS.E_D DESC, EDPS.EDPS"),
                                    {gradeId()}));
    m_filling = false;
}

void GRADEF::Refresh_LEAVE_Grid()
{
    m_filling = true;
    fillDefaultsGrid(DataGrid3, session().companyDb().rows(
                                    QStringLiteral("SELECT LEAVEMST.LEAVE_HEAD, GRADEL.QTY FROM LEAVEMST, GRADEL "
                                                   "WHERE GRADEL.LEAVE_HEAD_ID = LEAVEMST.ID AND GRADEL.GRADE_ID = ? "
                                                   "ORDER BY LEAVEMST.LEAVE_HEAD"),
                                    {gradeId()}));
    m_filling = false;
}

qint64 GRADEF::Return_EDPS_ID() const
{
    return CommonFunctions::Id_Of_Name(session().companyDb(), QStringLiteral("EDPS"), QStringLiteral("ID"),
                                       QStringLiteral("EDPS"), MEDPS->text());
}

qint64 GRADEF::Return_Leave_ID() const
{
    return CommonFunctions::Id_Of_Name(session().companyDb(), QStringLiteral("LEAVEMST"), QStringLiteral("ID"),
                                       QStringLiteral("LEAVE_HEAD"), MLEAVE_HEAD->text());
}

bool GRADEF::Validate_EDPS()
{
    const db::Database db = session().companyDb();
    if (!MEDPS->text().isEmpty()
        && !CommonFunctions::Value_Exists(db, QStringLiteral("EDPS"), QStringLiteral("EDPS"), MEDPS->text())) {
        Messages::info(QStringLiteral("Invalid Head..."));
        return false;
    }
    const auto amount = MEDPS->text().isEmpty() ? std::nullopt
                                                : gradeDefault(db, GradeDefault::Head, gradeId(), Return_EDPS_ID());
    MAMOUNT->setText(amount ? numberText(*amount) : QString());
    return true;
}

bool GRADEF::Validate_Leave_Head()
{
    if (MLEAVE_HEAD->text().isEmpty())
        return true;
    const db::Database db = session().companyDb();
    const auto head = db.row(QStringLiteral("SELECT ID, NO_LEAVE FROM LEAVEMST WHERE LEAVE_HEAD = ? ORDER BY ID"),
                             {MLEAVE_HEAD->text()});
    if (!head) {
        Messages::info(QStringLiteral("Invalid Head..."));
        return false;
    }
    MQTY->setText(numberText(head->value(1).toDouble()));
    if (const auto qty = gradeDefault(db, GradeDefault::Leave, gradeId(), Return_Leave_ID()))
        MQTY->setText(numberText(*qty));
    return true;
}

// The boxes, texts and grid of a grade's default heads or default leave quotas.
struct GRADEF::DefaultRows {
    QLineEdit* head;
    QLineEdit* value;
    QString valueCaption;
    QString blankText;
    QString deleteQuestion;
    qint64 (GRADEF::*headId)() const;   // the head named in `head`
};

GRADEF::DefaultRows GRADEF::defaultRows(GradeDefault kind) const
{
    if (kind == GradeDefault::Head)
        return {MEDPS, MAMOUNT, QStringLiteral("Amount"), QStringLiteral("EDPS Head Can't Be Blank..."), QStringLiteral("Are You Sure To Delete..."),
                &GRADEF::Return_EDPS_ID};
    return {MLEAVE_HEAD, MQTY, QStringLiteral("No. of Leaves"), QStringLiteral("Leave Head Can't Be Blank..."), QStringLiteral("Are You Sure to Delete..."),
            &GRADEF::Return_Leave_ID};
}

void GRADEF::refreshDefaults(GradeDefault kind)
{
    if (kind == GradeDefault::Head)
        Refresh_EDPS_Grid();
    else
        Refresh_LEAVE_Grid();
}

void GRADEF::saveDefault(GradeDefault kind)
{
    const DefaultRows d = defaultRows(kind);
    if (d.head->text().isEmpty()) {
        d.head->setFocus();
        Messages::info(d.blankText);
        return;
    }
    const qint64 head = (this->*d.headId)();
    if (head == 0) {
        d.head->setFocus();
        Messages::info(QStringLiteral("Invalid Head..."));
        return;
    }
    // The amount (or quantity) is the number its text begins with: 0 for blank or no number.
    const auto value = readTypedNumber(d.value, d.valueCaption);
    if (!value)
        return;
    const db::Database db = session().companyDb();
    // A row of the grade is added with the add right and changed with the edit right.
    const bool stored = gradeDefault(db, kind, gradeId(), head).has_value();
    if (!mayWrite(rightsItem(), stored ? security::Right::Edit : security::Right::Add))
        return;
    db::Transaction t(db);
    saveGradeDefault(db, kind, gradeId(), head, *value);
    t.commit();
    d.value->clear();
    d.head->clear();
    d.head->setFocus();
    refreshDefaults(kind);
}

void GRADEF::deleteDefault(GradeDefault kind)
{
    const DefaultRows d = defaultRows(kind);
    if (d.head->text().isEmpty()) {
        d.head->setFocus();
        Messages::info(d.blankText);
        return;
    }
    const db::Database db = session().companyDb();
    const qint64 head = (this->*d.headId)();
    if (!gradeDefault(db, kind, gradeId(), head)) {
        Messages::info(QStringLiteral("Record Not Found..."));
        return;
    }
    if (!mayWrite(rightsItem(), security::Right::Delete))
        return;
    if (!Messages::question(d.deleteQuestion))
        return;
    db::Transaction t(db);
    deleteGradeDefault(db, kind, gradeId(), head);
    t.commit();
    d.value->clear();
    d.head->clear();
    d.head->setFocus();
    refreshDefaults(kind);
}

void GRADEF::Save_EDPS()
{
    saveDefault(GradeDefault::Head);
}

void GRADEF::Delete_EDPS()
{
    deleteDefault(GradeDefault::Head);
}

void GRADEF::Save_Leave()
{
    saveDefault(GradeDefault::Leave);
}

void GRADEF::Delete_Leave()
{
    deleteDefault(GradeDefault::Leave);
}

void GRADEF::takeHeadRow(int row)
{
    if (row < 0 || row >= DataGrid2->rowCount() || !DataGrid2->item(row, 0))
        return;
    setLookupsActive(false);
    MEDPS->setText(DataGrid2->item(row, 0)->text());
    Validate_EDPS();
}

void GRADEF::takeLeaveRow(int row)
{
    if (row < 0 || row >= DataGrid3->rowCount() || !DataGrid3->item(row, 0))
        return;
    setLookupsActive(false);
    MLEAVE_HEAD->setText(DataGrid3->item(row, 0)->text());
    Validate_Leave_Head();
}

} // namespace zorv

#include "moc_gradef.cpp"
