#pragma once
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// The rules of the common dialogs (net/forms/cmdlg.h) that need no window: the flag bits and
// what each asks of a dialog, the filter text, the extension offset of a chosen path, font
// sizes and where a dialog goes when it is centred.
namespace zorv::net {

// Flags of the open and save dialogs.
inline constexpr quint32 OFN_READONLY = 0x1;
inline constexpr quint32 OFN_OVERWRITEPROMPT = 0x2;
inline constexpr quint32 OFN_HIDEREADONLY = 0x4;
inline constexpr quint32 OFN_NOCHANGEDIR = 0x8;
inline constexpr quint32 OFN_ENABLEHOOK = 0x20;
inline constexpr quint32 OFN_ALLOWMULTISELECT = 0x200;
inline constexpr quint32 OFN_EXTENSIONDIFFERENT = 0x400; // set by the dialog
inline constexpr quint32 OFN_PATHMUSTEXIST = 0x800;
inline constexpr quint32 OFN_FILEMUSTEXIST = 0x1000;
inline constexpr quint32 OFN_NODEREFERENCELINKS = 0x100000;
inline constexpr quint32 OFN_FORCESHOWHIDDEN = 0x10000000;

// Flags of the font dialog.
inline constexpr quint32 CF_SCREENFONTS = 0x1;
inline constexpr quint32 CF_PRINTERFONTS = 0x2;
inline constexpr quint32 CF_ENABLEHOOK = 0x8;
inline constexpr quint32 CF_ENABLETEMPLATE = 0x10;
inline constexpr quint32 CF_INITTOLOGFONTSTRUCT = 0x40;
inline constexpr quint32 CF_EFFECTS = 0x100;
inline constexpr quint32 CF_APPLY = 0x200;
inline constexpr quint32 CF_LIMITSIZE = 0x2000;
inline constexpr quint32 CF_FIXEDPITCHONLY = 0x4000;
inline constexpr quint32 CF_SCALABLEONLY = 0x20000;
inline constexpr quint32 CF_TTONLY = 0x40000;

// Flags of the colour dialog.
inline constexpr quint32 CC_RGBINIT = 0x1;
inline constexpr quint32 CC_ENABLEHOOK = 0x10;
inline constexpr quint32 CC_ENABLETEMPLATE = 0x20;

// The filter as kept: every "|" a NUL, ending in two NULs ("All Files|*.*" is kept as
// "All Files\0*.*\0\0"; "" as "\0\0").
QString storedFilter(const QString& pipeFilter);
// The kept filter read back with "|" again, without the trailing separators.
QString readFilter(const QString& stored);
// The filter ("Text Files|*.txt|All Files|*.*") as a file dialog's name filters:
// {"Text Files (*.txt)", "All Files (*.*)"}; several patterns of one description are joined by
// ";" and shown separated by blanks. A last description without its pattern stands alone.
QStringList nameFilters(const QString& pipeFilter);
// The 0-based name filter that FilterIndex (1 for the first) selects; the first when the
// index is outside the list.
int nameFilterPosition(int filterIndex, int filterCount);

// `NullTrim`: the text up to its first NUL character, without the spaces at either end (tabs
// stay); the result is also stored back into `s`.
QString NullTrim(QString& s);

// What the flags ask of an open (save = false) or save dialog.
struct FileDialogSetup {
    bool severalFiles = false;     // OFN_ALLOWMULTISELECT (open only)
    bool mustExist = false;        // OFN_FILEMUSTEXIST (open only)
    bool confirmOverwrite = false; // OFN_OVERWRITEPROMPT (save only)
    bool followLinks = true;       // off with OFN_NODEREFERENCELINKS
    bool showHidden = false;       // OFN_FORCESHOWHIDDEN
};
FileDialogSetup fileDialogSetup(quint32 flags, bool save);

// The path with `defaultExt` ("pdf" or ".pdf") added when its file name has no extension.
QString withDefaultExtension(const QString& path, const QString& defaultExt);
// The flags a confirmed file dialog hands back: OFN_EXTENSIONDIFFERENT set when a default
// extension was given and the chosen file's extension is another (letter case aside), cleared
// otherwise.
quint32 flagsAfterFileChoice(quint32 flags, const QString& path, const QString& defaultExt);
// Where the extension starts in `path` (the character after its last "."): the path's length
// when the file name has no extension, 0 when it ends in ".".
int fileExtensionOffset(const QString& path);

// The flags a font dialog runs with and keeps, whatever the operator does: screen fonts unless
// printer fonts are asked for, effects when a font colour is set, the size limits when either
// limit is set, never a hook, a template or an Apply button, and always starting from the font.
quint32 fontDialogFlags(quint32 flags, bool fontColourSet, int minSize, int maxSize);
// The point size a font dialog may hand back under CF_LIMITSIZE: `size` brought within the
// limits (a limit of 0 or less leaves that side open); without the flag, `size` itself.
double limitedPointSize(double size, quint32 flags, int minSize, int maxSize);

// The flags a colour dialog runs with: the stored ones without the hook and template bits.
quint32 colorDialogFlags(quint32 flags);

// Where a frame of `frame`'s size goes to stand in the middle of `target` (integer halves,
// dropped toward zero); nothing when the target's right or bottom edge (x + width,
// y + height) is at 0 or less, as for a target that has no size.
std::optional<QPoint> centredPosition(const QRect& frame, const QRect& target);

} // namespace zorv::net
