/*
 * Runs the file, colour, font and printer dialogs modally through UiServices and keeps inputs and
 * choices in the same members, so one call's result is the next call's start. ShowOpen and
 * ShowSave share showFile, which sets up a QFileDialog from the flags, runs it and only then
 * stores the path. The flags are one shared value that each dialog reads in its own sense: 0x200
 * allows several files in the open dialog but is the Apply bit for fonts. With Hook set, file
 * dialog events go through DialogHookFunction to the hooked object, whose DialogHook emits the
 * signals.
 */
#include "net/forms/cmdlg.h"

#include "net/dialogrules.h"
#include "platform/paths/paths.h"
#include "ui/uiservices.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QPalette>
#include <QPrintDialog>
#include <QScreen>
#include <cmath>

namespace zorv {

namespace {

// The desktop's system colours, in the order the custom colour table starts with them: scroll
// bar, desktop, active and inactive caption, menu, window, window frame, menu text, window text,
// caption text, active and inactive border, workspace, highlight, highlighted text, button.
QColor systemColour(int i)
{
    // `i` must be 0 to 15; nothing checks it here, and the constructor's loop keeps to that range.
    struct Role {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    static constexpr Role roles[16] = {
        {QPalette::Active, QPalette::Midlight},   {QPalette::Active, QPalette::Dark},
        {QPalette::Active, QPalette::Highlight},  {QPalette::Inactive, QPalette::Highlight},
        {QPalette::Active, QPalette::Window},     {QPalette::Active, QPalette::Base},
        {QPalette::Active, QPalette::Shadow},     {QPalette::Active, QPalette::WindowText},
        {QPalette::Active, QPalette::Text},       {QPalette::Active, QPalette::HighlightedText},
        {QPalette::Active, QPalette::Button},     {QPalette::Inactive, QPalette::Button},
        {QPalette::Active, QPalette::Mid},        {QPalette::Active, QPalette::Highlight},
        {QPalette::Active, QPalette::HighlightedText}, {QPalette::Active, QPalette::Button},
    };
    return QGuiApplication::palette().color(roles[i].group, roles[i].role);
}

// The font dialog under CF_LIMITSIZE: OK with a size outside the limits puts the nearest
// allowed size in its place and keeps the dialog open.
class LimitedFontDialog : public QFontDialog {
public:
    LimitedFontDialog(const QFont& font, QWidget* parent, quint32 flags, int minSize, int maxSize)
        : QFontDialog(font, parent), m_flags(flags), m_min(minSize), m_max(maxSize)
    {
    }

    void done(int result) override
    {
        if (result == QDialog::Accepted) {
            QFont font = currentFont();
            const double allowed = net::limitedPointSize(font.pointSizeF(), m_flags, m_min, m_max);
            // A font sized in pixels reports -1 points and passes unchanged. Otherwise, with
            // limits 8 and 72, OK on size 100 sets 72 and returns without the base call, which
            // would close the dialog; a second OK on 72 goes through.
            if (font.pointSizeF() > 0 && allowed != font.pointSizeF()) {
                font.setPointSizeF(allowed);
                setCurrentFont(font);
                return;
            }
        }
        QFontDialog::done(result);
    }

private:
    quint32 m_flags;
    int m_min;
    int m_max;
};

} // namespace

cmDlg::cmDlg(UiServices& services, QWidget* owner)
    : m_services(services), m_owner(owner)
{
    setFilter(QStringLiteral("All Files|*.*"));
    InitDir = paths::home();
    for (int i = 0; i < 16; ++i)
        m_customColors[size_t(i)] = systemColour(i);
}

QString cmDlg::Filter() const
{
    return net::readFilter(m_filter);
}

void cmDlg::setFilter(const QString& pipeFilter)
{
    m_filter = net::storedFilter(pipeFilter);
}

int cmDlg::FontSize() const
{
    return int(std::lround(Font.pointSizeF()));
}

QColor cmDlg::CustomColor(int i) const
{
    if (i < 0 || i > 15)
        return QColor();
    return m_customColors[size_t(i)];
}

cmDlg::Result cmDlg::cancelled(int number, const QString& source, const QString& description) const
{
    Result r;
    // Without CancelError the error number stays 0, so only `chosen` tells the caller of a cancel.
    if (CancelError) {
        r.errorNumber = number;
        r.source = source;
        r.description = description;
    }
    return r;
}

void cmDlg::hookFileDialog(QFileDialog& dialog)
{
    QWidget* d = &dialog;
    // Drops the signal's own argument and sends the dialog with the notice. The connections end
    // with the dialog, which is local to showFile, so the captured pointer is not used after it is
    // gone.
    const auto pass = [this, d](DialogNotice notice) { return [this, d, notice] { DialogHookFunction(d, notice); }; };
    connect(&dialog, &QFileDialog::currentChanged, this, pass(DialogNotice::SelectionChange));
    connect(&dialog, &QFileDialog::directoryEntered, this, pass(DialogNotice::FolderChange));
    connect(&dialog, &QFileDialog::filterSelected, this, pass(DialogNotice::TypeChange));
}

cmDlg::Result cmDlg::showFile(bool save)
{
    const net::FileDialogSetup setup = net::fileDialogSetup(m_flags, save);
    QFileDialog dialog(m_owner, DialogTitle);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (setup.severalFiles)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(setup.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !setup.confirmOverwrite);
    dialog.setOption(QFileDialog::DontResolveSymlinks, !setup.followLinks);
    if (setup.showHidden)
        dialog.setFilter(dialog.filter() | QDir::Hidden);
    const QStringList filters = net::nameFilters(Filter());
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.at(net::nameFilterPosition(FilterIndex, int(filters.size()))));
    }
    QString ext = DefaultExt.trimmed();
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    dialog.setDefaultSuffix(ext);
    if (!InitDir.isEmpty())
        dialog.setDirectory(InitDir);
    // Comes after InitDir: a FileName left by an earlier choice is a full path, and selecting it
    // moves the dialog to that file's folder.
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);

    if (Hook) {
        hookFileDialog(dialog);
        DialogHookFunction(&dialog, DialogNotice::InitDialog);
    }
    const bool accepted = m_services.runModal(dialog) == QDialog::Accepted;
    // Read before the closing notices go out, so their handlers can't change which file is taken.
    // Of several files chosen, only the first is kept.
    QString path = accepted ? dialog.selectedFiles().value(0) : QString();
    if (Hook) {
        if (accepted)
            DialogHookFunction(&dialog, DialogNotice::FileOk);
        DialogHookFunction(&dialog, DialogNotice::Close);
    }
    // Has to follow the Close notice, which would otherwise reach nobody. An open dialog drops the
    // hooked object even after a cancel; a save dialog keeps it.
    if (!save)
        ClearHookedDialog();
    if (path.isEmpty())
        return cancelled(save ? 1001 : 1002, QStringLiteral("Run-time error"), QStringLiteral("Cancel was selected"));

    path = net::withDefaultExtension(path, DefaultExt);
    // Needs the completed path: "report" with default "pdf" is already "report.pdf" here and
    // clears the bit, while the bare name would set it.
    m_flags = net::flagsAfterFileChoice(m_flags, path, DefaultExt);
    FileName = path;
    FileTitle = QFileInfo(path).fileName();
    FileExt = net::fileExtensionOffset(path);
    // This is -1 when the dialog's filter is not in the list, as when no filters were given, and
    // FilterIndex then stays as it was. Otherwise the 0-based position becomes the 1-based index.
    const qsizetype chosenFilter = filters.indexOf(dialog.selectedNameFilter());
    if (chosenFilter >= 0)
        FilterIndex = int(chosenFilter) + 1;
    return {true, 0, {}, {}};
}

cmDlg::Result cmDlg::ShowOpen()
{
    return showFile(false);
}

cmDlg::Result cmDlg::ShowSave()
{
    return showFile(true);
}

cmDlg::Result cmDlg::ShowColor()
{
    // The dialog offers this object's custom colours and hands back what the operator made of
    // them; the desktop's own custom colours are put back afterwards.
    std::array<QColor, 16> desktop;
    for (int i = 0; i < 16; ++i) {
        desktop[size_t(i)] = QColorDialog::customColor(i);
        QColorDialog::setCustomColor(i, m_customColors[size_t(i)]);
    }
    const quint32 runFlags = net::colorDialogFlags(m_flags);
    // Built after the swap above, since QColorDialog's custom colours are shared by the whole
    // process.
    QColorDialog dialog(m_owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog); // the desktop's own has no custom colours
    dialog.setCurrentColor((runFlags & net::CC_RGBINIT) && Color.isValid() ? Color : QColor(Qt::black));
    const bool accepted = m_services.runModal(dialog) == QDialog::Accepted;
    // Runs before the cancel check, so custom colours edited in a cancelled dialog are kept too,
    // and the desktop's are put back either way.
    for (int i = 0; i < 16; ++i) {
        m_customColors[size_t(i)] = QColorDialog::customColor(i);
        QColorDialog::setCustomColor(i, desktop[size_t(i)]);
    }
    if (!accepted) {
        const Result r = cancelled(1004, QString(), QStringLiteral("Choose Color Dialog was canceled"));
        if (!CancelError)
            Color = QColor(); // no colour chosen
        return r;
    }
    Color = dialog.currentColor();
    return {true, 0, {}, {}};
}

cmDlg::Result cmDlg::ShowFont()
{
    // The mask drops the alpha byte: opaque black, 0xFF000000, becomes 0 and counts as not set,
    // while red gives 0xFF0000 and counts as set.
    const bool fontColourSet = FontColor.isValid() && (FontColor.rgb() & 0xFFFFFF) != 0;
    // Stored before the dialog runs, so the adjusted flags stay even after a cancel.
    m_flags = net::fontDialogFlags(m_flags, fontColourSet, m_fontMinSize, m_fontMaxSize);
    LimitedFontDialog dialog(Font, m_owner, m_flags, m_fontMinSize, m_fontMaxSize);
    // Qt's own dialog: it keeps the size limits, which the desktop's may not.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (m_flags & net::CF_FIXEDPITCHONLY)
        dialog.setOption(QFontDialog::MonospacedFonts);
    if (m_flags & (net::CF_SCALABLEONLY | net::CF_TTONLY))
        dialog.setOption(QFontDialog::ScalableFonts);
    if (m_services.runModal(dialog) != QDialog::Accepted)
        return cancelled(1001, QStringLiteral("Run-time error"), QStringLiteral("Cancel was selected"));
    QFont chosen = dialog.currentFont();
    // Applies the limits once more to the font that comes back. A font sized in pixels is left
    // out, as a lower limit would turn its -1 into a real point size.
    if (chosen.pointSizeF() > 0)
        chosen.setPointSizeF(net::limitedPointSize(chosen.pointSizeF(), m_flags, m_fontMinSize, m_fontMaxSize));
    Font = chosen;
    return {true, 0, {}, {}};
}

bool cmDlg::ShowPrinter(QPrinter& printer)
{
    QPrintDialog dialog(&printer, m_owner);
    return m_services.runModal(dialog) == QDialog::Accepted;
}

int cmDlg::DialogHookFunction(QWidget* hDlg, DialogNotice notice)
{
    if (!m_hooked)
        return 0;
    // The signals come from the hooked object, not from the one showing the dialog, so handlers
    // must be connected there.
    return m_hooked->DialogHook(hDlg, notice);
}

int cmDlg::DialogHook(QWidget* hDlg, DialogNotice notice)
{
    switch (notice) {
    case DialogNotice::InitDialog: Q_EMIT InitDialog(hDlg); break;
    case DialogNotice::Close: Q_EMIT DialogClose(); break;
    case DialogNotice::SelectionChange: Q_EMIT FileChange(hDlg); break;
    case DialogNotice::FolderChange: Q_EMIT FolderChange(hDlg); break;
    case DialogNotice::FileOk: break; // the choice is accepted as it stands; no event
    case DialogNotice::TypeChange: Q_EMIT TypeChange(hDlg); break;
    }
    return 0;
}

void cmDlg::CenterDialog(QWidget* hDlg, const QObject* oCenterTo)
{
    if (!hDlg)
        return;
    QWidget* frame = hDlg->window();
    QRect target;
    if (const auto* over = qobject_cast<const QWidget*>(oCenterTo)) {
        target = over->window()->frameGeometry();
    } else if (QScreen* screen = frame->screen() ? frame->screen() : QGuiApplication::primaryScreen()) {
        target = screen->availableGeometry();
        if (target.isEmpty())
            target = screen->geometry();
    }
    // With no screen the target stays an empty rectangle, no position comes back and the window
    // isn't moved. frameGeometry and move both count the window's frame, so the title bar is part
    // of the centring.
    if (const std::optional<QPoint> at = net::centredPosition(frame->frameGeometry(), target))
        frame->move(*at);
}

QString cmDlg::GetComDlgFileName(QWidget* hDlg)
{
    if (!hDlg)
        return QString();
    // `hDlg` may be the dialog itself or a widget inside it; window() climbs to the dialog in the
    // second case.
    auto* files = qobject_cast<QFileDialog*>(hDlg);
    if (!files)
        files = qobject_cast<QFileDialog*>(hDlg->window());
    return files ? files->selectedFiles().value(0) : QString();
}

} // namespace zorv

#include "moc_cmdlg.cpp"
