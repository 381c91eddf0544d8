#include "net/dialogrules.h"
#include "net/forms/cmdlg.h"
#include "tests/support/scriptedui.h"
#include "tests/support/testsupport.h"
#include "ui/uiservices.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <functional>

using namespace zorv;

namespace {

// Drives the real modal run (ScreenServices) as the operator would: each step runs on the next
// dialog that comes up, once it is shown and has become the active window (its own event loop
// runs and the keyboard focus is where the operator finds it), and must end it. A step that
// leaves its dialog open, or a dialog no step was queued for, fails the test at once and the
// dialog is rejected. The one clock is a guard against a dialog that never becomes active (a
// desktop without a window manager): it turns that hang into a failure and never ends a step.
class ModalDriver : public QObject {
public:
    ModalDriver()
    {
        m_guard.setSingleShot(true);
        m_guard.setInterval(30000);
        QObject::connect(&m_guard, &QTimer::timeout, this, [this] { neverActive(); });
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ModalDriver() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " step(s) found no dialog";
    }

    void next(std::function<void(QDialog&)> step) { m_steps.push_back(std::move(step)); }
    void accept() { next([](QDialog& d) { d.accept(); }); }
    void reject() { next([](QDialog& d) { d.reject(); }); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::WindowActivate)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow())
            return false;
        if (event->type() == QEvent::Show) {
            m_shown = dialog;
            m_guard.start();
        } else if (dialog == m_shown) {
            // Once: a dialog active again after a box of its own is not stepped twice. The step
            // is posted so that it runs after the activation has placed the focus.
            m_shown = nullptr;
            m_guard.stop();
            QMetaObject::invokeMethod(dialog, [this, dialog] { run(*dialog); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void run(QDialog& dialog)
    {
        if (!dialog.isVisible())
            return;
        const QString title = dialog.windowTitle();
        if (m_steps.empty()) {
            ADD_FAILURE() << "a dialog came up that no step was written for: " << qPrintable(title);
            dialog.reject();
            return;
        }
        const std::function<void(QDialog&)> step = std::move(m_steps.front());
        m_steps.pop_front();
        step(dialog);
        if (dialog.isVisible()) {
            ADD_FAILURE() << "a dialog was left open: " << qPrintable(title);
            dialog.reject();
        }
    }

    void neverActive()
    {
        if (!m_shown || !m_shown->isVisible())
            return;
        ADD_FAILURE() << "a dialog never became the active window: " << qPrintable(m_shown->windowTitle());
        m_shown->reject();
        m_shown = nullptr;
    }

    QTimer m_guard;
    QPointer<QDialog> m_shown;
    std::deque<std::function<void(QDialog&)>> m_steps;
};

QString touch(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << qPrintable(path);
    return path;
}

QFileDialog& files(QDialog& d)
{
    auto* f = qobject_cast<QFileDialog*>(&d);
    if (!f)
        throw std::runtime_error("not a file dialog");
    return *f;
}

// Goes to the folder of `path` and types its name into the file-name box, as the operator does.
// (QFileDialog::selectFile leaves the box alone while it has the focus, which it has once the
// dialog is active.)
void typeFile(QFileDialog& f, const QString& path)
{
    const QFileInfo info(path);
    f.setDirectory(info.absolutePath());
    auto* name = f.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) {
        ADD_FAILURE() << "the file dialog has no file-name box";
        return;
    }
    name->setText(info.fileName());
}

} // namespace

TEST(CmDlg, OpenDialogReadsBackTheChoiceAndItsFilter)
{
    QTemporaryDir dir;
    touch(dir, QStringLiteral("a.txt"));
    const QString csv = touch(dir, QStringLiteral("b.csv"));
    ScreenServices screen;
    ModalDriver driver;
    cmDlg dlg(screen);
    EXPECT_EQ(dlg.Filter(), QStringLiteral("All Files|*.*"));
    EXPECT_EQ(dlg.FilterIndex, 1);

    const QString filter = QStringLiteral("Text Files|*.txt|Comma Separated|*.csv|All Files|*.*");
    dlg.setFilter(filter);
    dlg.InitDir = dir.path();
    dlg.DialogTitle = QStringLiteral("Select Form 16 Folder File");
    dlg.setFlags(net::OFN_FILEMUSTEXIST);
    QStringList offered;
    QString shownFilter, shownTitle, shownFolder;
    driver.next([&](QDialog& d) {
        QFileDialog& f = files(d);
        offered = f.nameFilters();
        shownFilter = f.selectedNameFilter();
        shownTitle = f.windowTitle();
        shownFolder = f.directory().absolutePath();
        f.selectNameFilter(QStringLiteral("Comma Separated (*.csv)"));
        typeFile(f, csv);
        d.accept();
    });
    const cmDlg::Result opened = dlg.ShowOpen();
    EXPECT_EQ(offered, (QStringList{"Text Files (*.txt)", "Comma Separated (*.csv)", "All Files (*.*)"}));
    EXPECT_EQ(shownFilter, QStringLiteral("Text Files (*.txt)"));
    EXPECT_EQ(shownTitle, QStringLiteral("Select Form 16 Folder File"));
    EXPECT_EQ(shownFolder, QDir(dir.path()).absolutePath());
    EXPECT_TRUE(opened.chosen);
    EXPECT_EQ(dlg.FileName, csv);
    EXPECT_EQ(dlg.FileTitle, QStringLiteral("b.csv"));
    EXPECT_EQ(dlg.FileExt, csv.size() - 3);
    EXPECT_EQ(dlg.FilterIndex, 2);
    // The filter stays whole, so the next dialog offers the same choice.
    EXPECT_EQ(dlg.Filter(), filter);

    // The next dialog starts from what the last one read back; a cancel keeps it.
    driver.next([&](QDialog& d) {
        shownFilter = files(d).selectedNameFilter();
        d.reject();
    });
    const cmDlg::Result quiet = dlg.ShowOpen();
    EXPECT_EQ(shownFilter, QStringLiteral("Comma Separated (*.csv)"));
    EXPECT_FALSE(quiet.chosen);
    EXPECT_EQ(quiet.errorNumber, 0);
    EXPECT_EQ(dlg.FileName, csv);
    EXPECT_EQ(dlg.FilterIndex, 2);

    dlg.CancelError = true;
    driver.reject();
    const cmDlg::Result loud = dlg.ShowOpen();
    EXPECT_FALSE(loud.chosen);
    EXPECT_EQ(loud.errorNumber, 1002);
    EXPECT_EQ(loud.source, QStringLiteral("Run-time error"));
    EXPECT_EQ(loud.description, QStringLiteral("Cancel was selected"));
    EXPECT_EQ(dlg.FileName, csv);
}

TEST(CmDlg, SaveDialogAddsTheDefaultExtensionAndSaysWhenAnotherWasTyped)
{
    QTemporaryDir dir;
    ScreenServices screen;
    ModalDriver driver;
    cmDlg dlg(screen);
    dlg.InitDir = dir.path();
    dlg.DefaultExt = QStringLiteral("pdf");
    dlg.setFlags(net::OFN_OVERWRITEPROMPT);

    bool confirms = false;
    driver.next([&](QDialog& d) {
        confirms = !files(d).testOption(QFileDialog::DontConfirmOverwrite);
        typeFile(files(d), dir.filePath(QStringLiteral("slip")));
        d.accept();
    });
    ASSERT_TRUE(dlg.ShowSave().chosen);
    EXPECT_TRUE(confirms);
    EXPECT_EQ(dlg.FileName, dir.filePath(QStringLiteral("slip.pdf")));
    EXPECT_EQ(dlg.FileTitle, QStringLiteral("slip.pdf"));
    EXPECT_EQ(dlg.flags(), net::OFN_OVERWRITEPROMPT);

    driver.next([&](QDialog& d) {
        typeFile(files(d), dir.filePath(QStringLiteral("slip.txt")));
        d.accept();
    });
    ASSERT_TRUE(dlg.ShowSave().chosen);
    EXPECT_EQ(dlg.FileName, dir.filePath(QStringLiteral("slip.txt")));
    EXPECT_EQ(dlg.flags(), net::OFN_OVERWRITEPROMPT | net::OFN_EXTENSIONDIFFERENT);

    dlg.CancelError = true;
    driver.reject();
    const cmDlg::Result r = dlg.ShowSave();
    EXPECT_EQ(r.errorNumber, 1001);
    EXPECT_EQ(r.description, QStringLiteral("Cancel was selected"));
    EXPECT_EQ(dlg.FileName, dir.filePath(QStringLiteral("slip.txt")));
}

TEST(CmDlg, HookedFileDialogRaisesItsEvents)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString a = touch(dir, QStringLiteral("a.txt"));
    ScreenServices screen;
    ModalDriver driver;
    cmDlg dlg(screen);
    dlg.InitDir = dir.path();

    QStringList events;
    QString pathAtChange;
    QObject::connect(&dlg, &cmDlg::InitDialog, [&](QWidget* w) {
        events << (qobject_cast<QFileDialog*>(w) ? "InitDialog" : "InitDialog of another window");
    });
    QObject::connect(&dlg, &cmDlg::FolderChange, [&](QWidget*) { events << "FolderChange"; });
    QObject::connect(&dlg, &cmDlg::TypeChange, [&](QWidget*) { events << "TypeChange"; });
    QObject::connect(&dlg, &cmDlg::FileChange, [&](QWidget* w) {
        events << "FileChange";
        pathAtChange = cmDlg::GetComDlgFileName(w);
    });
    // The choice confirmed raises no event of its own.
    QObject::connect(&dlg, &cmDlg::DialogOK, [&](QWidget*) { events << "DialogOK"; });
    QObject::connect(&dlg, &cmDlg::DialogClose, [&] { events << "DialogClose"; });

    // Without a hooked dialog nothing is passed on.
    EXPECT_EQ(dlg.DialogHookFunction(nullptr, cmDlg::DialogNotice::InitDialog), 0);
    driver.accept();
    dlg.Hook = true;
    dlg.FileName = a;
    ASSERT_TRUE(dlg.ShowSave().chosen);
    EXPECT_TRUE(events.isEmpty()) << qPrintable(events.join(' '));

    dlg.setHookedDialog(&dlg);
    dlg.setFilter(QStringLiteral("Text Files|*.txt|All Files|*.*"));
    driver.next([&](QDialog& d) {
        QFileDialog& f = files(d);
        if (auto* types = f.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            types->setCurrentIndex(1);
            Q_EMIT types->textActivated(types->currentText()); // as the operator picks it
        }
        // Up from the sub-folder, then a click on the file, as the operator would.
        f.setDirectory(dir.filePath(QStringLiteral("sub")));
        if (auto* up = f.findChild<QAbstractButton*>(QStringLiteral("toParentButton")))
            up->click();
        auto* list = f.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        ASSERT_NE(list, nullptr);
        const auto listed = [list] {
            const QModelIndex root = list->rootIndex();
            for (int r = 0; r < list->model()->rowCount(root); ++r)
                if (list->model()->index(r, 0, root).data().toString() == QStringLiteral("a.txt"))
                    return list->model()->index(r, 0, root);
            return QModelIndex();
        };
        QModelIndex item = listed();
        if (!item.isValid()) {
            // The folder is read aside: on until the model lists the file. The timer only turns
            // a file that never comes into a failure below.
            QEventLoop reading;
            QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, &reading, [&] {
                item = listed();
                if (item.isValid())
                    reading.quit();
            });
            QTimer::singleShot(30000, &reading, &QEventLoop::quit);
            reading.exec();
        }
        if (item.isValid())
            list->setCurrentIndex(item);
        d.accept();
    });
    ASSERT_TRUE(dlg.ShowSave().chosen);
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first(), QStringLiteral("InitDialog"));
    for (const char* e : {"TypeChange", "FolderChange", "FileChange"})
        EXPECT_TRUE(events.contains(QLatin1String(e))) << e << " in " << qPrintable(events.join(' '));
    EXPECT_EQ(pathAtChange, a);
    EXPECT_EQ(events.last(), QStringLiteral("DialogClose"));
    EXPECT_FALSE(events.contains(QStringLiteral("DialogOK"))) << qPrintable(events.join(' '));
    EXPECT_EQ(dlg.FileName, a);
    EXPECT_EQ(dlg.HookedDialog(), &dlg); // a save dialog keeps the hooked dialog

    events.clear();
    driver.reject();
    EXPECT_FALSE(dlg.ShowOpen().chosen);
    EXPECT_EQ(events, (QStringList{"InitDialog", "DialogClose"}));
    EXPECT_EQ(dlg.HookedDialog(), nullptr); // an open dialog clears it

    // A hooked dialog that is gone is no longer reached.
    auto other = std::make_unique<cmDlg>(screen);
    dlg.setHookedDialog(other.get());
    other.reset();
    EXPECT_EQ(dlg.HookedDialog(), nullptr);
    EXPECT_EQ(dlg.DialogHookFunction(nullptr, cmDlg::DialogNotice::Close), 0);
}

TEST(CmDlg, ColourDialogKeepsItsOwnCustomColours)
{
    ScreenServices screen;
    ModalDriver driver;
    cmDlg dlg(screen);
    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(dlg.CustomColor(5), window);
    EXPECT_FALSE(dlg.CustomColor(16).isValid());
    EXPECT_FALSE(dlg.CustomColor(-1).isValid());

    // The desktop's own custom colour 3 (Qt keeps it in its settings file) must come back.
    const QColor desktop = QColorDialog::customColor(3), made(200, 100, 50);
    ASSERT_NE(desktop, made);
    dlg.Color = QColor(Qt::red);
    QColor offered5, offered3, startedAt;
    driver.next([&](QDialog& d) {
        startedAt = qobject_cast<QColorDialog*>(&d)->currentColor();
        offered5 = QColorDialog::customColor(5);
        QColorDialog::setCustomColor(3, made); // the operator adds a custom colour
        qobject_cast<QColorDialog*>(&d)->setCurrentColor(QColor(0, 128, 0));
        d.accept();
    });
    ASSERT_TRUE(dlg.ShowColor().chosen);
    EXPECT_EQ(startedAt, QColor(Qt::black)); // without CC_RGBINIT the dialog starts at black
    EXPECT_EQ(offered5, window);
    EXPECT_EQ(dlg.Color, QColor(0, 128, 0));
    EXPECT_EQ(dlg.CustomColor(3), made);
    EXPECT_EQ(QColorDialog::customColor(3), desktop); // the desktop's own are put back

    // Another dialog object has its own table; this one offers what the operator made.
    cmDlg other(screen);
    EXPECT_EQ(other.CustomColor(3), QGuiApplication::palette().color(QPalette::Inactive, QPalette::Highlight));
    dlg.setColorFlags(net::CC_RGBINIT);
    driver.next([&](QDialog& d) {
        startedAt = qobject_cast<QColorDialog*>(&d)->currentColor();
        offered3 = QColorDialog::customColor(3);
        d.reject();
    });
    const cmDlg::Result cancelled = dlg.ShowColor();
    EXPECT_EQ(startedAt, QColor(0, 128, 0));
    EXPECT_EQ(offered3, made);
    EXPECT_FALSE(cancelled.chosen);
    EXPECT_EQ(cancelled.errorNumber, 0);
    EXPECT_FALSE(dlg.Color.isValid()); // a cancel without CancelError leaves no colour

    dlg.Color = QColor(Qt::blue);
    dlg.CancelError = true;
    driver.reject();
    const cmDlg::Result loud = dlg.ShowColor();
    EXPECT_EQ(loud.errorNumber, 1004);
    EXPECT_EQ(loud.description, QStringLiteral("Choose Color Dialog was canceled"));
    EXPECT_EQ(dlg.Color, QColor(Qt::blue));
    EXPECT_EQ(dlg.CustomColor(3), made);
}

TEST(CmDlg, FontDialogFlagsLimitsAndColour)
{
    ScreenServices screen;
    ModalDriver driver;
    cmDlg dlg(screen);
    dlg.Font = QFont(QStringLiteral("DejaVu Sans"), 10);

    // The flags change for the dialog and stay changed, even when it is cancelled.
    driver.reject();
    const cmDlg::Result cancelled = dlg.ShowFont();
    EXPECT_FALSE(cancelled.chosen);
    EXPECT_EQ(cancelled.errorNumber, 0);
    EXPECT_EQ(dlg.FontFlags(), 0x41u);

    dlg.setFontFlags(0);
    dlg.FontColor = QColor(Qt::red);
    dlg.Color = QColor(Qt::blue);
    dlg.setFontMinSize(8);
    dlg.setFontMaxSize(20);
    bool keptOpen = false;
    double offeredInstead = 0;
    driver.next([&](QDialog& d) {
        auto& fonts = *qobject_cast<QFontDialog*>(&d);
        QFont big(QStringLiteral("DejaVu Sans"), 30);
        big.setBold(true);
        fonts.setCurrentFont(big);
        fonts.accept();
        keptOpen = fonts.isVisible();
        offeredInstead = fonts.currentFont().pointSizeF();
        fonts.accept();
    });
    ASSERT_TRUE(dlg.ShowFont().chosen);
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(offeredInstead, 20.0);
    EXPECT_EQ(dlg.FontSize(), 20);
    EXPECT_TRUE(dlg.FontBold());
    EXPECT_EQ(dlg.FontName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(dlg.FontFlags(), 0x2141u);
    EXPECT_EQ(dlg.FontColor, QColor(Qt::red)); // the dialog has no colour to change it

    dlg.CancelError = true;
    driver.reject();
    const cmDlg::Result loud = dlg.ShowFont();
    EXPECT_EQ(loud.errorNumber, 1001);
    EXPECT_EQ(loud.source, QStringLiteral("Run-time error"));
    EXPECT_EQ(dlg.FontSize(), 20);

    dlg.Font.setPointSizeF(11.6);
    EXPECT_EQ(dlg.FontSize(), 12);
}

TEST(CmDlg, PrinterDialogNeverRaisesCancel)
{
    ScreenServices screen;
    ModalDriver driver;
    cmDlg dlg(screen);
    dlg.CancelError = true;
    QPrinter printer;
    driver.reject();
    EXPECT_FALSE(dlg.ShowPrinter(printer));
    driver.accept();
    EXPECT_TRUE(dlg.ShowPrinter(printer));
}

TEST(CmDlg, CenterDialogOverItsOwnerOrTheWorkArea)
{
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    QDialog dialog;
    dialog.resize(300, 200);
    auto* inside = new QWidget(&dialog);

    cmDlg::CenterDialog(inside, &owner); // a control of the dialog moves the dialog's window
    EXPECT_EQ(dialog.pos(), QPoint(250, 200));

    QObject noWindow;
    cmDlg::CenterDialog(&dialog, &noWindow);
    const QRect area = dialog.screen()->availableGeometry();
    EXPECT_EQ(dialog.pos(), QPoint(area.x() + (area.width() - 300) / 2, area.y() + (area.height() - 200) / 2));
    dialog.move(0, 0);
    cmDlg::CenterDialog(&dialog, nullptr);
    EXPECT_EQ(dialog.pos(), QPoint(area.x() + (area.width() - 300) / 2, area.y() + (area.height() - 200) / 2));
}

TEST(CmDlg, DialogsRunThroughTheFormsServices)
{
    test::ScriptedUiServices ui;
    cmDlg dlg(ui);
    dlg.DialogTitle = QStringLiteral("Pick");
    ui.onModal([](QWidget& w) {
        auto* colours = qobject_cast<QColorDialog*>(&w);
        if (!colours)
            return int(QDialog::Rejected);
        colours->setCurrentColor(QColor(0, 128, 0));
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(dlg.ShowColor().chosen);
    EXPECT_EQ(dlg.Color, QColor(0, 128, 0));

    QFont chosen(QStringLiteral("DejaVu Sans"), 12);
    chosen.setBold(true);
    ui.onModal([&](QWidget& w) {
        auto* fonts = qobject_cast<QFontDialog*>(&w);
        if (!fonts)
            return int(QDialog::Rejected);
        fonts->setCurrentFont(chosen);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(dlg.ShowFont().chosen);
    EXPECT_EQ(dlg.Font.pointSize(), 12);
    EXPECT_TRUE(dlg.Font.bold());

    QPrinter printer;
    EXPECT_FALSE(dlg.ShowPrinter(printer));
    ui.onModal([](QWidget&) { return int(QDialog::Accepted); });
    EXPECT_TRUE(dlg.ShowPrinter(printer));
    // The title is the file dialogs'; the colour, font and printer dialogs keep their own.
    const QStringList titles = ui.modalsRun();
    ASSERT_EQ(titles.size(), 4);
    EXPECT_FALSE(titles.contains(QStringLiteral("Pick"))) << qPrintable(titles.join('|'));
    EXPECT_EQ(titles.at(0), QColorDialog().windowTitle());
    EXPECT_EQ(titles.at(1), QFontDialog().windowTitle());
    EXPECT_EQ(titles.at(2), titles.at(3));
    EXPECT_FALSE(titles.at(2).isEmpty());
}
