/*
 * Shows the program's questions and messages with Qt's widgets, and hands out through Dialogs()
 * either an installed replacement or one shared Qt set. A question fills its dialog from the
 * caller's starting value, runs exec(), and writes to the caller's variable after acceptance, so
 * cancelling leaves that variable as it was. The font and export dialogs are built and read back
 * by separate functions that meet through widget object names and combo entry order; a change on
 * one side must be made on the other. The helpers at the top turn filters, font names and long
 * messages into the form Qt's dialogs need.
 */
#include "Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <memory>

#include "QtColor.h"

namespace {
TDialogs* gDialogs = nullptr;

// Bound: a message box shows at most this many lines and characters of its
// text; the rest is in the expandable details, so the box fits the screen.
constexpr int MaxShownLines = 15;
constexpr int MaxShownChars = 600;

// "地図ファイル (*.json)|*.json" -> "地図ファイル (*.json)"
QString QtFilter(const QString& filter) {
  // The pieces are description, pattern, description, pattern. "A|*.a;*.b|B|*.c" gives "A (*.a
  // *.b);;B (*.c)": Qt reads the patterns from the parentheses, separated by spaces, and ";;"
  // parts the filters.
  const QStringList parts = filter.split('|');
  QStringList out;
  // Steps over whole pairs, so a last description without a pattern is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i];
    // A description that has a parenthesis is taken to name its pattern already, and the piece
    // after the bar is then ignored.
    if (!desc.contains('(')) desc += " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    out << desc;
  }
  // A filter without any bar yields no pair and goes to Qt unchanged.
  if (out.isEmpty()) out << filter;
  return out.join(";;");
}

// The installed family that shows `name`: the name itself when installed,
// otherwise the family Qt substitutes for it (the name when there is none).
// The family names are the database's own spelling (substitutes are kept
// in lower case), since the dialog finds a family in its list by that.
QString ShownFamily(const QString& name) {
  const QStringList families = QFontDatabase::families();
  // Looks a family up without regard to case but returns the database's spelling; an empty string
  // means not installed.
  auto installed = [&](const QString& family) {
    for (const QString& f : families)
      if (f.compare(family, Qt::CaseInsensitive) == 0) return f;
    return QString();
  };
  if (name.isEmpty()) return name;
  QString found = installed(name);
  // Substitutes are tried in their listed order, and the first installed one ends the loop. When
  // the name itself is installed the loop does not run at all.
  for (int i = 0; found.isEmpty() && i < QFont::substitutes(name).size(); ++i)
    found = installed(QFont::substitutes(name).at(i));
  return found.isEmpty() ? name : found;
}

// Builds each style of the family as a font and asks that font, so the wording of the style's name
// does not matter. A family without styles in the database gives false, and the check boxes are
// then offered for it.
bool HasStyle(const QString& family, bool (*matches)(const QFont&)) {
  for (const QString& style : QFontDatabase::styles(family))
    if (matches(QFontDatabase::font(family, style, 12))) return true;
  return false;
}
bool IsBold(const QFont& f) { return f.bold(); }
bool IsItalic(const QFont& f) { return f.italic(); }

// Names of the check boxes NewFontDialog adds for families without bold or
// italic styles.
const char* const kBoldBox = "tovelka_bold";
const char* const kItalicBox = "tovelka_italic";

// The check boxes are offered only while the family has no such style of
// its own (its style list offers it then).
void UpdateStyleBoxes(QFontDialog* dialog, const QFont& font) {
  const QString family = font.family();
  // findChild gives null when NewFontDialog found no group to put the boxes in; there is then
  // nothing to show or hide.
  if (auto* bold = dialog->findChild<QCheckBox*>(kBoldBox)) bold->setVisible(!HasStyle(family, IsBold));
  if (auto* italic = dialog->findChild<QCheckBox*>(kItalicBox))
    italic->setVisible(!HasStyle(family, IsItalic));
}

// The text a message box shows: its first lines, cut to the bounds; empty
// when the whole text fits.
QString ShortenedText(const QString& text) {
  // Line ends are unified on a copy, so that "\r\n" leaves no stray "\r" at the end of a shown
  // line.
  const QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
  // Both bounds must hold for the text to count as fitting. Twenty lines of 10 characters are few
  // characters but too many lines: the first 15 are kept, 15 * 10 + 14 line breaks = 164
  // characters, plus the ellipsis.
  if (lines.size() <= MaxShownLines && text.size() <= MaxShownChars) return QString();
  QString shown;
  for (int i = 0; i < lines.size() && i < MaxShownLines; ++i) {
    if (i > 0) shown += u'\n';
    shown += lines[i];
    // One long line can pass the character bound by itself, so collecting stops here and the cut
    // below brings it back: a single line of 700 characters becomes 600 and the ellipsis.
    if (shown.size() >= MaxShownChars) break;
  }
  if (shown.size() > MaxShownChars) shown.truncate(MaxShownChars);
  return shown + QStringLiteral("…");
}
}  // namespace

// The choice is made at each call, so a reference kept by a caller does not follow a later
// SetDialogs(). An installed object must stay alive until it is replaced or reset with nullptr.
TDialogs& Dialogs() {
  static TQtDialogs qtDialogs;
  return gDialogs ? *gDialogs : qtDialogs;
}

void SetDialogs(TDialogs* d) { gDialogs = d; }

// With "json", "map" and "map." both become "map.json", while "map.txt" stays. The suffix is
// whatever follows the last dot of the file name, so "map.v2" counts as having one and is left
// alone too.
QString ApplyDefaultExtension(const QString& fileName, const QString& defaultExt) {
  if (fileName.isEmpty() || defaultExt.isEmpty()) return fileName;
  if (!QFileInfo(fileName).suffix().isEmpty()) return fileName;
  QString name = fileName;
  if (name.endsWith('.')) name.chop(1);
  return name + "." + defaultExt;
}

// --- Qt's dialogs ---

bool TQtDialogs::ChooseColor(QWidget* owner, TColor& color) {
  // Qt reports a cancelled colour dialog as an invalid colour, which must not reach the caller's
  // value.
  const QColor c = QColorDialog::getColor(ToQColor(color), owner);
  if (!c.isValid()) return false;
  color = FromQColor(c);
  return true;
}

QFontDialog* TQtDialogs::NewFontDialog(QWidget* owner, const TFontChoice& start) {
  auto* dialog = new QFontDialog(owner);
  // Our own widgets go into the dialog's effects group.
  dialog->setOption(QFontDialog::DontUseNativeDialog);
  // The effects group is recognised by the check boxes it holds, not by its title, which depends
  // on the language. Without such a group the dialog works on, just without the two extra boxes.
  QGroupBox* effects = nullptr;
  for (QGroupBox* g : dialog->findChildren<QGroupBox*>())
    if (!g->findChildren<QCheckBox*>().isEmpty()) effects = g;
  if (effects && effects->layout()) {
    auto* bold = new QCheckBox(QStringLiteral("太字"), effects);
    bold->setObjectName(kBoldBox);
    bold->setChecked(start.Style & fsBold);
    auto* italic = new QCheckBox(QStringLiteral("斜体"), effects);
    italic->setObjectName(kItalicBox);
    italic->setChecked(start.Style & fsItalic);
    effects->layout()->addWidget(bold);
    effects->layout()->addWidget(italic);
    // The boxes follow the selected family. The dialog is also the connection's context object, so
    // the connection ends with it.
    QObject::connect(dialog, &QFontDialog::currentFontChanged, dialog,
                     [dialog](const QFont& f) { UpdateStyleBoxes(dialog, f); });
  }
  QFont font(ShownFamily(start.Name));
  // Qt accepts only point sizes above zero, so a size of 0 or less opens at 1.
  font.setPointSize(start.Size > 0 ? start.Size : 1);
  font.setBold(start.Style & fsBold);
  font.setItalic(start.Style & fsItalic);
  font.setUnderline(start.Style & fsUnderline);
  font.setStrikeOut(start.Style & fsStrikeOut);
  dialog->setCurrentFont(font);
  // Called directly as well, because setting the font need not emit a change signal, and the boxes
  // must match the family from the start.
  UpdateStyleBoxes(dialog, dialog->currentFont());
  return dialog;
}

// ShownFamily is worked out again from `start`, so it must be the same value NewFontDialog was
// given; otherwise a kept family is not recognised and the substitute's name is returned in place
// of the original one.
TFontChoice TQtDialogs::FontChoice(const QFontDialog& dialog, const TFontChoice& start) {
  const QFont chosen = dialog.currentFont();
  auto boxChecked = [&](const char* name) {
    const auto* box = dialog.findChild<QCheckBox*>(name);
    // A hidden box may still be checked from the starting style, so it must not count once the
    // family has its own style. isHidden() is asked rather than !isVisible(), since after exec()
    // the dialog is closed and none of its children are visible.
    return box && !box->isHidden() && box->isChecked();
  };
  TFontChoice font;
  // The family the dialog was opened at keeps the name it was given.
  font.Name = chosen.family().compare(ShownFamily(start.Name), Qt::CaseInsensitive) == 0 ? start.Name
                                                                                         : chosen.family();
  font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : qRound(chosen.pointSizeF());
  // The style comes either from the font picked in the style list or from the extra box; one of
  // the two is enough.
  const bool bold = chosen.bold() || boxChecked(kBoldBox);
  const bool italic = chosen.italic() || boxChecked(kItalicBox);
  font.Style = TFontStyles((bold ? fsBold : 0) | (italic ? fsItalic : 0) |
                           (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0));
  return font;
}

bool TQtDialogs::ChooseFont(QWidget* owner, TFontChoice& font) {
  // The dialog belongs to this function even though it has a parent: it is deleted on return
  // instead of staying with the owner window until that closes.
  const std::unique_ptr<QFontDialog> dialog(NewFontDialog(owner, font));
  if (dialog->exec() != QDialog::Accepted) return false;
  font = FontChoice(*dialog, font);
  return true;
}

QFileDialog* TQtDialogs::NewOpenDialog(QWidget* owner, const QString& filter, const QString& fileName) {
  auto* dialog = new QFileDialog(owner);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // Any name: a file that does not exist is the program's to report.
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilter(QtFilter(filter));
  // Without a starting name the dialog is left at its own default folder and selection.
  if (!fileName.isEmpty()) dialog->selectFile(fileName);
  return dialog;
}

bool TQtDialogs::OpenFile(QWidget* owner, const QString& filter, QString& fileName) {
  const std::unique_ptr<QFileDialog> dialog(NewOpenDialog(owner, filter, fileName));
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
  fileName = dialog->selectedFiles().first();
  return !fileName.isEmpty();
}

bool TQtDialogs::SaveFile(QWidget* owner, const QString& filter, const QString& defaultExt,
                          QString& fileName) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(QtFilter(filter));
  // The dialog adds the suffix to a typed name that has none. ApplyDefaultExtension below covers a
  // name that still comes back without one, and does not change a finished name.
  dialog.setDefaultSuffix(defaultExt);
  dialog.selectFile(fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName = ApplyDefaultExtension(dialog.selectedFiles().first(), defaultExt);
  return true;
}

QStringList TQtDialogs::PrinterNames() { return QPrinterInfo::availablePrinterNames(); }

bool TQtDialogs::Print(QWidget* owner, int& printerIndex) {
  QPrinter printer;
  QPrintDialog dialog(&printer, owner);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Only the index leaves this function; the other settings made in the dialog go away with the
  // local printer. A printer name that is not in the list gives -1, and the result is still true.
  printerIndex = int(PrinterNames().indexOf(printer.printerName()));
  return true;
}

QMessageBox* TQtDialogs::NewMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& text) {
  // Empty means the text fits, so the box then shows it whole and gets no details section.
  const QString shortened = ShortenedText(text);
  auto* box = new QMessageBox(icon, QStringLiteral("Tovelka"), shortened.isEmpty() ? text : shortened,
                              QMessageBox::Ok, owner);
  box->setTextFormat(Qt::PlainText);  // a helper's text is shown as written, never as markup
  if (!shortened.isEmpty()) box->setDetailedText(text);
  return box;
}

void TQtDialogs::Information(QWidget* owner, const QString& text) {
  const std::unique_ptr<QMessageBox> box(NewMessageBox(owner, QMessageBox::Information, text));
  box->exec();
}

void TQtDialogs::Error(QWidget* owner, const QString& text) {
  const std::unique_ptr<QMessageBox> box(NewMessageBox(owner, QMessageBox::Critical, text));
  box->exec();
}

// The owner is ignored. No unique_ptr holds the box, as it must live on after the return;
// WA_DeleteOnClose frees it when the user closes it.
void TQtDialogs::Notice(QWidget*, const QString& text) {
  // Without a parent: the box outlives a window closed right after, and
  // keeps the program running until it is closed.
  QMessageBox* box = NewMessageBox(nullptr, QMessageBox::Warning, text);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
}

// Rows are added in the order of `items` and not sorted, so a row number is also an index into
// `items`.
bool TQtDialogs::ChooseFromList(QWidget* owner, const QString& title, const QList<TListChoice>& items,
                                int& index) {
  QDialog dialog(owner);
  dialog.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  QSize iconSize(1, 1);
  for (const TListChoice& item : items) {
    auto* row = new QListWidgetItem(item.Text, list);
    if (!item.Picture.isNull()) {
      row->setIcon(QIcon(QPixmap::fromImage(item.Picture)));
      // Grows in each direction separately: pictures of 32x16 and 16x48 give 32x48, room for both
      // without shrinking either.
      iconSize = iconSize.expandedTo(item.Picture.size());
    }
  }
  list->setIconSize(iconSize);
  // A starting index outside the list selects the first row.
  list->setCurrentRow(index >= 0 && index < items.size() ? index : 0);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // Activating a row, such as by a double click, accepts the dialog just as the Open button does.
  QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
  dialog.resize(480, 420);
  // An empty list has no current row, so accepting it counts as a cancel and index stays
  // unchanged.
  if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return false;
  index = list->currentRow();
  return true;
}

// The export dialog: format, part of the map, paper, scale, margin and
// resolution; the file name is asked after it.
namespace {

// Gives null when no child has this name and type. The callers use the result unchecked, so each
// name they ask for must be one that NewExportDialog sets.
template <class T>
T* Named(const QDialog& dialog, const char* name) {
  return dialog.findChild<T*>(QLatin1String(name));
}

QComboBox* AddCombo(QFormLayout* form, const QString& label, const char* name, const QStringList& items,
                    int current) {
  // Made without a parent: addRow() hands the combo to the form's dialog, which then deletes it
  // and lets Named find it.
  auto* combo = new QComboBox;
  combo->setObjectName(QLatin1String(name));
  combo->addItems(items);
  combo->setCurrentIndex(current);
  form->addRow(label, combo);
  return combo;
}

// In the order of the dialog's resolution entries: the combo's index is the index here, both when
// filling the dialog and when reading it.
const int kExportDpis[] = {96, 150, 300, 600};

}  // namespace

QDialog* TQtDialogs::NewExportDialog(QWidget* owner, const TExportChoice& start) {
  auto* dialog = new QDialog(owner);
  dialog->setWindowTitle(QStringLiteral("書き出し"));
  auto* form = new QFormLayout(dialog);
  // The entries stand in the order of TExportFormat, as the enum value is used as the index and
  // cast back on reading. The paper entries follow TExportPaper in the same way.
  AddCombo(form, QStringLiteral("形式"), "format", {QStringLiteral("PNG 画像"), QStringLiteral("SVG"), QStringLiteral("PDF")},
           int(start.Format));
  AddCombo(form, QStringLiteral("範囲"), "area", {QStringLiteral("地図全体"), QStringLiteral("ウィンドウの範囲")},
           start.WindowArea ? 1 : 0);
  AddCombo(form, QStringLiteral("用紙"), "paper",
           {QStringLiteral("画素そのまま"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("B5"),
            QStringLiteral("はがき")},
           int(start.Paper));
  AddCombo(form, QStringLiteral("向き"), "orientation", {QStringLiteral("縦"), QStringLiteral("横")},
           start.Landscape ? 1 : 0);
  // Fitting is entry 0 and 100 % is entry 1, the reverse of the other yes/no combos, where true is
  // entry 1.
  AddCombo(form, QStringLiteral("大きさ"), "scale", {QStringLiteral("用紙に合わせる"), QStringLiteral("100 %")},
           start.Fit ? 0 : 1);
  auto* margin = new QDoubleSpinBox;
  margin->setObjectName(QStringLiteral("margin"));
  // Range and decimals are set before the value, because the spin box limits and rounds the value
  // it is given: 120 becomes 100, and 7.4 becomes 7.
  margin->setRange(0, 100);
  margin->setDecimals(0);
  margin->setSuffix(QStringLiteral(" mm"));
  margin->setValue(start.MarginMm);
  form->addRow(QStringLiteral("余白"), margin);
  // A resolution not in the table, such as 200, falls back to entry 2, which is 300 dpi.
  int dpi = 2;
  for (int i = 0; i < 4; ++i)
    if (kExportDpis[i] == start.Dpi) dpi = i;
  AddCombo(form, QStringLiteral("解像度（PNG）"), "dpi",
           {QStringLiteral("96 dpi"), QStringLiteral("150 dpi"), QStringLiteral("300 dpi"), QStringLiteral("600 dpi")},
           dpi);
  auto* exact = new QCheckBox(QStringLiteral("ウィンドウの画素そのまま（100 %、なめらかにしない）"));
  exact->setObjectName(QStringLiteral("exact"));
  exact->setChecked(start.ExactPixels);
  form->addRow(exact);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  form->addRow(buttons);
  // What does not apply is greyed: paper settings for the map's pixels, the
  // resolution for vectors, everything but the format and area for exact pixels.
  auto update = [dialog] {
    const bool exactOn = Named<QCheckBox>(*dialog, "exact")->isChecked();
    // The paper settings need a real sheet: with A4 (entry 1) they are open, with the map's pixels
    // (entry 0) or exact pixels they are greyed.
    const bool paper = !exactOn && Named<QComboBox>(*dialog, "paper")->currentIndex() != 0;
    Named<QComboBox>(*dialog, "paper")->setEnabled(!exactOn);
    Named<QComboBox>(*dialog, "orientation")->setEnabled(paper);
    Named<QComboBox>(*dialog, "scale")->setEnabled(paper);
    Named<QDoubleSpinBox>(*dialog, "margin")->setEnabled(paper);
    Named<QComboBox>(*dialog, "dpi")->setEnabled(!exactOn && Named<QComboBox>(*dialog, "format")->currentIndex() == 0);
  };
  // Format, paper and the exact box are the three inputs `update` reads, so these are the ones
  // that trigger it.
  for (const char* name : {"format", "paper"})
    QObject::connect(Named<QComboBox>(*dialog, name), &QComboBox::currentIndexChanged, dialog, update);
  QObject::connect(exact, &QCheckBox::toggled, dialog, update);
  // The starting values were set before the connections, so no signal has greyed anything yet. All
  // the named widgets must be in the form by now, as `update` looks them up there.
  update();
  return dialog;
}

// Greyed widgets are read like the others: with the map's pixels chosen, Landscape, Fit and
// MarginMm still hold what their widgets show. Whoever uses the result must look at ExactPixels,
// Paper and Format to know which values apply.
TExportChoice TQtDialogs::ExportChoice(const QDialog& dialog) {
  TExportChoice c;
  c.Format = TExportFormat(Named<QComboBox>(dialog, "format")->currentIndex());
  c.WindowArea = Named<QComboBox>(dialog, "area")->currentIndex() == 1;
  c.Paper = TExportPaper(Named<QComboBox>(dialog, "paper")->currentIndex());
  c.Landscape = Named<QComboBox>(dialog, "orientation")->currentIndex() == 1;
  c.Fit = Named<QComboBox>(dialog, "scale")->currentIndex() == 0;
  c.MarginMm = Named<QDoubleSpinBox>(dialog, "margin")->value();
  // A combo without a selection has index -1; the clamp keeps the lookup inside the four entries.
  c.Dpi = kExportDpis[std::clamp(Named<QComboBox>(dialog, "dpi")->currentIndex(), 0, 3)];
  c.ExactPixels = Named<QCheckBox>(dialog, "exact")->isChecked();
  return c;
}

bool TQtDialogs::ChooseExport(QWidget* owner, TExportChoice& choice) {
  const std::unique_ptr<QDialog> dialog(NewExportDialog(owner, choice));
  if (dialog->exec() != QDialog::Accepted) return false;
  // The choice is replaced as a whole, so a field added to TExportChoice must also be read in
  // ExportChoice, or it returns to its default here.
  choice = ExportChoice(*dialog);
  return true;
}

// The dialog works directly on the caller's printer, so the settings accepted there are ready for
// printing on return; windowArea changes only on acceptance.
bool TQtDialogs::PrintOnPaper(QWidget* owner, QPrinter& printer, bool& windowArea) {
  QPrintDialog dialog(&printer, owner);
  // The part of the map, on a page of the dialog's own.
  auto* page = new QWidget;
  // The print dialog labels the tab with the page's window title.
  page->setWindowTitle(QStringLiteral("地図"));
  auto* layout = new QVBoxLayout(page);
  auto* whole = new QRadioButton(QStringLiteral("地図全体"));
  auto* window = new QRadioButton(QStringLiteral("ウィンドウの範囲"));
  (windowArea ? window : whole)->setChecked(true);
  layout->addWidget(whole);
  layout->addWidget(window);
  layout->addStretch();
  dialog.setOptionTabs({page});
  if (dialog.exec() != QDialog::Accepted) return false;
  // Radio buttons with the same parent exclude each other, so reading this one settles both. It is
  // read while the dialog still exists.
  windowArea = window->isChecked();
  return true;
}
