#include "masters/forms/lookupdialogs.h"
#include "ui/widgethelpers.h"
#include "ui/gridhelpers.h"
#include "ui/lookups.h"
#include "ui/formpicture.h"
#include "foundation/common/messages.h"
#include "ui/uiservices.h"
#include "masters/lookupqueries.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QListWidget>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace zorv {

namespace {

// Layout sizes given in twips, in pixels (15 twips a pixel).
bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

QTableWidget* makeGrid(QWidget* parent, const QStringList& headings)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(QStringLiteral("DataGrid1"));
    g->setColumnCount(int(headings.size()));
    g->setHorizontalHeaderLabels(headings);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(20);
    return g;
}

// Replaces the grid's rows by the columns of the records; the first row becomes current.
void fillGrid(QTableWidget* grid, const std::vector<QSqlRecord>& records, int columns)
{
    grid->setRowCount(0);
    grid->setRowCount(int(records.size()));
    for (int r = 0; r < int(records.size()); ++r)
        for (int c = 0; c < columns; ++c)
            grid->setItem(r, c, new QTableWidgetItem(records[size_t(r)].value(c).toString()));
    if (!records.empty())
        grid->setCurrentCell(0, 0);
}

// Lets a search box take the focus as usual, then puts the caret after its text with nothing
// selected: a box given the focus as its dialog opens would select its start text, and the next
// letter typed would replace it. The event is handled here; the caller's filter returns true.
bool focusWithCaretAtEnd(QLineEdit* box, QEvent* event)
{
    box->event(event);
    box->end(false);
    return true;
}

QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* it = row >= 0 ? grid->item(row, column) : nullptr;
    return it ? it->text() : QString();
}

// Runs a lookup dialog for the routine that asked and returns its answer. A lookup turns
// lookups on for the boxes of the form behind it.
template <class Dialog>
LookupResult runLookup(const LookupRequest& request, const LookupAsker& asker)
{
    setLookupsActive(true);
    return LookupDialog::ask<Dialog>(request, asker);
}

} // namespace

void installLookupDialogs()
{
    LookupDialogs& d = lookupDialogs();
    d.oneColumn = &runLookup<HELP1F>;
    d.twoColumn = &runLookup<HELP4F>;
    d.employee = &runLookup<HLPEMPF>;
    d.selectItems = &runLookup<SELITEMF>;
}

// ---------------------------------------------------------------- shared

LookupDialog::LookupDialog(const QString& name, const LookupRequest& request, const LookupAsker& asker)
    : QDialog(asker.parent)
    , m_request(request)
    , m_asker(asker)
{
    if (!m_asker.services)
        throw std::logic_error("a lookup dialog needs the services of the form that asks");
    if (!m_asker.session)
        m_asker.session = m_asker.services->session();
    setObjectName(name);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
}

LookupDialog::~LookupDialog() = default;

LookupResult LookupDialog::runModally()
{
    if (m_request.decorated) {
        const FormDecoration d = formDecoration(m_asker.session ? m_asker.session->logoPath : QString());
        if (!d.icon.isNull())
            setWindowIcon(d.icon);
        m_picture = d.picture;
    }
    if (!prepare())
        return {};
    m_asker.services->runModal(*this);
    return m_result;
}

void LookupDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

void LookupDialog::beginLoad(QLineEdit* searchBox, const std::function<void()>& listRows)
{
    m_result = {};
    QString start = m_request.search;
    if (start == QLatin1String("'"))
        start = QStringLiteral("`");
    if (start.isEmpty())
        listRows();
    else
        searchBox->setText(start);
    searchBox->end(false);
}

bool LookupDialog::typedAsBackQuote(QLineEdit* box, const QKeyEvent* key)
{
    if (key->text() != QLatin1String("'"))
        return false;
    if (!box->isReadOnly())
        box->insert(QStringLiteral("`"));
    return true;
}

const db::Database& LookupDialog::companyDb() const
{
    return m_asker.session->companyDb();
}

void LookupDialog::answer(const QString& value, const QString& id)
{
    m_result.value = value;
    m_result.id = id;
    accept();
}

void LookupDialog::reject()
{
    m_result = {};
    QDialog::reject();
}

int GridLookupDialog::rowCount() const
{
    return DataGrid1 ? DataGrid1->rowCount() : 0;
}

// ---------------------------------------------------------------- HELP1F

HELP1F::HELP1F(const LookupRequest& request, const LookupAsker& asker)
    : GridLookupDialog(QStringLiteral("HELP1F"), request, asker)
{
    setWindowTitle(QStringLiteral("Help..."));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    CSTRING_SEARCH = new QCheckBox(QStringLiteral("String Search"), this);
    CSTRING_SEARCH->setObjectName(QStringLiteral("CSTRING_SEARCH"));
    top->addWidget(Text1, 1);
    top->addWidget(CSTRING_SEARCH);
    layout->addLayout(top);
    DataGrid1 = makeGrid(this, {lookupColumnHeading(m_request.caption, m_request.field)});
    Set_Grid_Widths_Twips(DataGrid1, {5200});
    layout->addWidget(DataGrid1, 1);
    setFixedSize(px(5200) + 60, 420);

    Text1->installEventFilter(this);
    DataGrid1->installEventFilter(this);
    connect(Text1, &QLineEdit::textChanged, this, [this] { Refresh_Grid(); });
    Form_Load();
}

HELP1F::~HELP1F() = default;

void HELP1F::Form_Load()
{
    beginLoad(Text1, [this] { Refresh_Grid(); });
    setWindowTitle(m_request.caption);
    m_loading = false;
}

void HELP1F::Refresh_Grid()
{
    try {
        const SqlFragment q = oneColumnLookupQuery(m_request.table, m_request.field, Text1->text(),
                                                   CSTRING_SEARCH->isChecked(), m_request.condition);
        fillGrid(DataGrid1, companyDb().rows(q.sql, q.params), 1);
    } catch (const std::exception& e) {
        DataGrid1->setRowCount(0);
        Messages::error(e, QStringLiteral("HELP1F"), m_loading ? QStringLiteral("Form_Load") : QStringLiteral("Text1_Change"));
    }
}

bool HELP1F::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == Text1)
        return focusWithCaretAtEnd(Text1, event);
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* e = static_cast<QKeyEvent*>(event);
    if (watched == Text1) {
        if (e->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (isEnter(e)) {
            // Only a single match is taken from the list; with several the operator picks a row
            // in the grid, and Enter here gives the text typed.
            answer(m_request.typedText == 0 && rowCount() == 1 ? cellText(DataGrid1, 0, 0) : Text1->text());
            return true;
        }
        if (e->key() == Qt::Key_Down) {
            DataGrid1->setFocus();
            if (DataGrid1->currentRow() < 0 && rowCount() > 0)
                DataGrid1->setCurrentCell(0, 0);
            return true;
        }
        return typedAsBackQuote(Text1, e);
    }
    if (watched == DataGrid1) {
        if (e->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (isEnter(e)) {
            // An empty grid has no current cell: the result is blank, as for a cancel.
            answer(cellText(DataGrid1, DataGrid1->currentRow(), 0));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- HELP4F

HELP4F::HELP4F(const LookupRequest& request, const LookupAsker& asker)
    : GridLookupDialog(QStringLiteral("HELP4F"), request, asker)
{
    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("Emp Code."), this), 0, 0);
    boxes->addWidget(new QLabel(QStringLiteral("Emp Name"), this), 0, 1);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    MPA_NAME = new QLineEdit(this);
    MPA_NAME->setObjectName(QStringLiteral("MPA_NAME"));
    CSTRING_SEARCH = new QCheckBox(QStringLiteral("String Search"), this);
    CSTRING_SEARCH->setObjectName(QStringLiteral("CSTRING_SEARCH"));
    boxes->addWidget(Text1, 1, 0);
    boxes->addWidget(MPA_NAME, 1, 1);
    boxes->addWidget(CSTRING_SEARCH, 1, 2);
    boxes->setColumnStretch(1, 1);
    layout->addLayout(boxes);
    DataGrid1 = makeGrid(this, {QStringLiteral("DOC_NO"), QStringLiteral("PA_NAME")});
    DataGrid1->setColumnWidth(0, 130);
    DataGrid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(DataGrid1, 1);
    setFixedSize(px(7215), px(5475));
    setTabOrder(Text1, MPA_NAME);

    for (QWidget* w : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(MPA_NAME), static_cast<QWidget*>(DataGrid1)})
        w->installEventFilter(this);
    connect(Text1, &QLineEdit::textChanged, this, [this] { requery("Text1_Change"); });
    connect(MPA_NAME, &QLineEdit::textChanged, this, [this] { requery("MPA_NAME_Change"); });
    connect(DataGrid1, &QTableWidget::cellDoubleClicked, this, [this] { chooseCurrentRow(); });
    Form_Load();
}

HELP4F::~HELP4F() = default;

void HELP4F::Form_Load()
{
    beginLoad(Text1, [this] { requery("Form_Load"); });
    setWindowTitle(m_request.caption);
}

void HELP4F::Refresh_Grid()
{
    const SqlFragment q = twoColumnLookupQuery(m_request.table, m_request.field, m_request.field2, Text1->text(),
                                               MPA_NAME->text(), CSTRING_SEARCH->isChecked(), m_request.condition);
    fillGrid(DataGrid1, companyDb().rows(q.sql, q.params), 2);
}

void HELP4F::requery(const char* procedure)
{
    try {
        Refresh_Grid();
    } catch (const std::exception& e) {
        DataGrid1->setRowCount(0);
        Messages::error(e, QStringLiteral("HELP4F"), QString::fromLatin1(procedure));
    }
}

void HELP4F::chooseCurrentRow()
{
    // On an empty result no row can be read: the result stays blank.
    answer(cellText(DataGrid1, DataGrid1->currentRow(), 0));
}

bool HELP4F::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn && box)
        return focusWithCaretAtEnd(box, event);
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* e = static_cast<QKeyEvent*>(event);
    if (box) {
        if (e->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (isEnter(e)) {
            // Only a single match is taken from the list; with several the operator picks a row
            // in the grid, and Enter here gives the text typed.
            answer(m_request.typedText == 0 && rowCount() == 1 ? cellText(DataGrid1, 0, 0) : Text1->text());
            return true;
        }
        if (e->key() == Qt::Key_Down) {
            DataGrid1->setFocus();
            return true;
        }
        return typedAsBackQuote(box, e);
    }
    if (watched == DataGrid1) {
        if (e->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (isEnter(e)) {
            chooseCurrentRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- HLPEMPF

HLPEMPF::HLPEMPF(const LookupRequest& request, const LookupAsker& asker)
    : GridLookupDialog(QStringLiteral("HLPEMPF"), request, asker)
{
    setWindowTitle(QStringLiteral("Employee List..."));
    setStyleSheet(QStringLiteral("QDialog#HLPEMPF { background: #E0E0E0; }"));
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    setFont(f);
    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QGridLayout;
    const struct {
        QLineEdit** box;
        const char* name;
        const char* caption;
        int twips;
    } filters[] = {{&MEMP_NAME, "MEMP_NAME", "Emp Name", 2775},
                   {&MEMP_CODE, "MEMP_CODE", "Emp Code", 1395},
                   {&MFATHER, "MFATHER", "Father", 1860},
                   {&MADDRESS, "MADDRESS", "Address", 3570}};
    int col = 0;
    for (const auto& fl : filters) {
        auto* label = new QLabel(QString::fromLatin1(fl.caption), this);
        label->setAlignment(Qt::AlignCenter);
        QFont lf(QStringLiteral("Arial"));
        lf.setPointSizeF(8.25);
        label->setFont(lf);
        *fl.box = new QLineEdit(this);
        (*fl.box)->setObjectName(QString::fromLatin1(fl.name));
        boxes->addWidget(label, 0, col);
        boxes->addWidget(*fl.box, 1, col);
        boxes->setColumnStretch(col, fl.twips);
        ++col;
    }
    layout->addLayout(boxes);
    DataGrid1 = makeGrid(this, {QStringLiteral("Emp Name"), QStringLiteral("Emp. Code"), QStringLiteral("Father"),
                                QStringLiteral("Address"), QStringLiteral("EMP_ID")});
    Set_Grid_Widths_Twips(DataGrid1, {2775, 1395, 1860, 3570, 0});
    layout->addWidget(DataGrid1, 1);
    setFixedSize(px(10125), px(4650));
    setTabOrder(MEMP_NAME, DataGrid1);
    setTabOrder(DataGrid1, MEMP_CODE);
    setTabOrder(MEMP_CODE, MFATHER);
    setTabOrder(MFATHER, MADDRESS);

    for (QLineEdit* b : {MEMP_NAME, MEMP_CODE, MFATHER, MADDRESS}) {
        b->installEventFilter(this);
        connect(b, &QLineEdit::textChanged, this, [this] {
            try {
                Refresh_Grid();
            } catch (const std::exception& e) {
                DataGrid1->setRowCount(0);
                Messages::error(e, QStringLiteral("HLPEMPF"), QStringLiteral("Refresh_Grid"));
            }
        });
    }
    DataGrid1->installEventFilter(this);
    connect(DataGrid1, &QTableWidget::cellDoubleClicked, this, [this] { chooseCurrentRow(); });
    Form_Load();
}

HLPEMPF::~HLPEMPF() = default;

void HLPEMPF::Form_Load()
{
    beginLoad(MEMP_NAME, [this] {
        try {
            Refresh_Grid();
        } catch (const std::exception& e) {
            Messages::error(e, QStringLiteral("HLPEMPF"), QStringLiteral("Form_Load"));
        }
    });
    MEMP_NAME->setFocus();
    m_loading = false;
}

void HLPEMPF::Refresh_Grid()
{
    const SqlFragment q = employeeLookupQuery(MEMP_NAME->text(), MEMP_CODE->text(), MFATHER->text(),
                                              MADDRESS->text(), m_request.condition, m_asker.session->userLocationFilter);
    const std::vector<QSqlRecord> rows = companyDb().rows(q.sql, q.params);
    DataGrid1->setRowCount(0);
    DataGrid1->setRowCount(int(rows.size()));
    // Columns of the query: EMP_NAME, EMP_ID, EMP_CODE, FATHER, ADDRESS.
    const int from[] = {0, 2, 3, 4, 1};
    for (int r = 0; r < int(rows.size()); ++r)
        for (int col = 0; col < 5; ++col)
            DataGrid1->setItem(r, col, new QTableWidgetItem(rows[size_t(r)].value(from[col]).toString()));
    if (!rows.empty())
        DataGrid1->setCurrentCell(0, 0);
}

void HLPEMPF::Keycode_on_Text(QLineEdit* box, int keyCode)
{
    Q_UNUSED(box);
    if (keyCode == Qt::Key_Down) {
        if (rowCount() > 0) {
            DataGrid1->setFocus();
            if (DataGrid1->currentRow() < 0)
                DataGrid1->setCurrentCell(0, 0);
            DataGrid1->selectRow(DataGrid1->currentRow());
        }
    } else if (keyCode == Qt::Key_Escape) {
        m_result = {};
        QDialog::reject();
    }
}

void HLPEMPF::chooseCurrentRow()
{
    const int r = DataGrid1->currentRow();
    if (r < 0 || r >= rowCount())
        return;   // nothing to choose: the dialog stays open
    answer(cellText(DataGrid1, r, 0), cellText(DataGrid1, r, 4));
}

bool HLPEMPF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            return focusWithCaretAtEnd(box, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* e = static_cast<QKeyEvent*>(event);
    if (auto* box = qobject_cast<QLineEdit*>(watched)) {
        if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Escape) {
            Keycode_on_Text(box, e->key());
            return true;
        }
        return typedAsBackQuote(box, e);
    }
    if (watched == DataGrid1) {
        if (e->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (isEnter(e)) {
            try {
                chooseCurrentRow();
            } catch (const std::exception& ex) {
                Messages::plain(failureText(ex));
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- SELITEMF

SELITEMF::SELITEMF(const LookupRequest& request, const LookupAsker& asker)
    : LookupDialog(QStringLiteral("SELITEMF"), request, asker)
{
    setWindowTitle(QStringLiteral("[F2]-----Select All,   [F3]------De-Select All"));
    auto* layout = new QVBoxLayout(this);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    layout->addWidget(List1, 1);
    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("&Ok"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command3 = new QPushButton(QStringLiteral("&Search"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    for (QPushButton* b : {Command1, Command3, Command2}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->hide();
    setFixedSize(380, 420);

    List1->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });
    connect(Command3, &QPushButton::clicked, this, [this] { searchClicked(); });
}

SELITEMF::~SELITEMF() = default;

bool SELITEMF::prepare()
{
    try {
        Form_Load_Event();
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("SELITEMF"), QStringLiteral("Add_List_Item"));
        return false;
    }
    return true;
}

void SELITEMF::Form_Load_Event()
{
    Add_List_Item();
}

void SELITEMF::Add_List_Item()
{
    const SqlFragment& query = m_request.condition;
    Command3->setVisible(query.sql.contains(QStringLiteral("FROM EMP"), Qt::CaseSensitive));
    m_result = {};
    List1->clear();
    const std::vector<QSqlRecord> rows = companyDb().rows(query.sql, query.params);
    if (rows.empty()) {
        Messages::info(QStringLiteral("Record Not Found..."));
        return;
    }
    for (const QSqlRecord& r : rows) {
        const QString text = r.value(0).toString();
        auto* item = new QListWidgetItem(text, List1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(pickerPreselected(m_request.search, text) ? Qt::Checked : Qt::Unchecked);
    }
}

void SELITEMF::Select_Deselect_Item(bool tick)
{
    for (int i = 0; i < List1->count(); ++i)
        List1->item(i)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
}

void SELITEMF::FindItem(QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        if (item->text().compare(text, Qt::CaseInsensitive) == 0) {
            list->setCurrentItem(item);
            item->setCheckState(Qt::Checked);
            list->setFocus();
            return;
        }
    }
}

void SELITEMF::okClicked()
{
    QStringList values;
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->checkState() == Qt::Checked)
            values << pickerItemValue(List1->item(i)->text());
    answer(pickerResult(values));
}

void SELITEMF::searchClicked()
{
    try {
        Text1->clear();
        // The employee lookup runs for this dialog, through the same services; its answer goes
        // into the hidden box. This dialog's answer is made by OK alone.
        LookupRequest employees;
        employees.condition = m_asker.session->userLocationFilter;
        LookupAsker asker = m_asker;
        asker.parent = this;
        const LookupResult chosen = askLookup(LookupKind::Employee, employees, asker);
        if (chosen.value.isEmpty())
            return;
        Text1->setText(chosen.value);
        FindItem(List1, Text1->text());
    } catch (const std::exception& e) {
        Messages::plain(failureText(e));
    }
}

bool SELITEMF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == List1 && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_F2) {
            Select_Deselect_Item(true);
            return true;
        }
        if (e->key() == Qt::Key_F3) {
            Select_Deselect_Item(false);
            return true;
        }
        if (isEnter(e)) {
            okClicked();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zorv

#include "moc_lookupdialogs.cpp"
