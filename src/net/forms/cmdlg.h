#pragma once
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>

class QFileDialog;
class QPrinter;
class QWidget;

namespace zorv {

class UiServices;

// The common dialogs (open and save a file, choose a colour or a font, set up the printer) as
// one object: the caller sets the inputs, calls a Show operation and reads the choice back from
// the same members, which keep their values from one dialog to the next. The dialogs run
// through the form's UiServices (runModal), so a test answers them from a script or a timer.
// The flag bits are those of net/dialogrules.h.
class cmDlg : public QObject {
    Q_OBJECT
public:
    explicit cmDlg(UiServices& services, QWidget* owner = nullptr);

    QString FileName;   // in: the name the dialog starts with; out: the path chosen
    QString FileTitle;  // out: the chosen file's name without its folder
    int FilterIndex = 1; // in and out: the filter shown, 1 for the first
    QString InitDir;    // the folder the file dialogs start in; the program folder at first
    QString DialogTitle; // the open and save dialogs' title; the other dialogs keep their own
    QString DefaultExt; // added to a chosen name that has no extension ("pdf" or ".pdf")
    int FileExt = 0;    // out: where the extension starts in FileName (its length when none)
    bool CancelError = false;
    QColor Color;       // in and out; invalid after a cancelled colour dialog (without CancelError)
    // Kept for the caller: Qt's font dialog offers no colour. One other than black adds CF_EFFECTS.
    QColor FontColor;
    QFont Font;         // in and out
    // With Hook set, the file dialogs pass what happens in them (DialogNotice) to
    // DialogHookFunction, which hands it to the hooked dialog as events.
    bool Hook = false;

    // Description and pattern pairs joined by "|" ("Text Files|*.txt|All Files|*.*").
    QString Filter() const;
    void setFilter(const QString& pipeFilter);

    // One set of flags under four names.
    quint32 flags() const { return m_flags; }
    void setFlags(quint32 f) { m_flags = f; }
    quint32 FileFlags() const { return m_flags; }
    void setFileFlags(quint32 f) { m_flags = f; }
    quint32 FontFlags() const { return m_flags; }
    void setFontFlags(quint32 f) { m_flags = f; }
    quint32 ColorFlags() const { return m_flags; }
    void setColorFlags(quint32 f) { m_flags = f; }

    // The smallest and largest size the font dialog accepts (0: no limit on that side).
    void setFontMinSize(int points) { m_fontMinSize = points; }
    void setFontMaxSize(int points) { m_fontMaxSize = points; }

    QString FontName() const { return Font.family(); }
    void setFontName(const QString& name) { Font.setFamily(name); }
    int FontSize() const; // whole points, rounded
    void setFontSize(int points) { Font.setPointSize(points); }
    bool FontBold() const { return Font.bold(); }
    void setFontBold(bool on) { Font.setBold(on); }
    bool FontItalic() const { return Font.italic(); }
    void setFontItalic(bool on) { Font.setItalic(on); }

    // The owner the dialogs are shown over.
    QWidget* hwnd() const { return m_owner; }
    void setHwnd(QWidget* owner) { m_owner = owner; }

    // Entry `i` (0 to 15) of the custom colours the colour dialog offers and keeps; invalid
    // outside 0 to 15. A new dialog object starts with the desktop's system colours.
    QColor CustomColor(int i) const;

    // What a Show operation ended with. With CancelError a cancel is an error: 1002 for the open
    // dialog, 1001 for save and font, 1004 for the colour dialog.
    struct Result {
        bool chosen = false;
        int errorNumber = 0;
        QString source;
        QString description;
    };
    Result ShowOpen();
    Result ShowSave();
    Result ShowColor();
    Result ShowFont();
    // True when the operator confirmed the printer set-up (kept in `printer`); a cancel is never
    // an error.
    bool ShowPrinter(QPrinter& printer);

    // What a file dialog passes to its hook.
    enum class DialogNotice { InitDialog, Close, SelectionChange, FolderChange, FileOk, TypeChange };
    // The dialog object the hook's notices go to (not owned; none once it is gone).
    cmDlg* HookedDialog() const { return m_hooked; }
    void setHookedDialog(cmDlg* dialog) { m_hooked = dialog; }
    void ClearHookedDialog() { m_hooked = nullptr; }
    // Hands a notice to the hooked dialog's DialogHook; 0 when none is hooked.
    int DialogHookFunction(QWidget* hDlg, DialogNotice notice);
    // Raises the notice's event; always 0, so the dialog goes on as usual.
    int DialogHook(QWidget* hDlg, DialogNotice notice);

    // Moves the dialog's window to the middle of `oCenterTo`'s window, or of the screen's work
    // area when `oCenterTo` is no window.
    static void CenterDialog(QWidget* hDlg, const QObject* oCenterTo);
    // The path selected in a file dialog at this moment ("" for any other window).
    static QString GetComDlgFileName(QWidget* hDlg);

Q_SIGNALS:
    void InitDialog(QWidget* hDlg);
    void FileChange(QWidget* hDlg);
    void FolderChange(QWidget* hDlg);
    void DialogOK(QWidget* hDlg); // declared for a caller's own hook; the class never raises it
    void TypeChange(QWidget* hDlg);
    void DialogClose();

private:
    Result showFile(bool save);
    Result cancelled(int number, const QString& source, const QString& description) const;
    void hookFileDialog(QFileDialog& dialog);

    UiServices& m_services;
    QPointer<QWidget> m_owner;
    QString m_filter;
    quint32 m_flags = 0;
    int m_fontMinSize = 0;
    int m_fontMaxSize = 0;
    std::array<QColor, 16> m_customColors;
    QPointer<cmDlg> m_hooked;
};

} // namespace zorv
