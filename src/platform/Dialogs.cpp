#include "Dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
TDialogs* gDialogs = nullptr;

QColor ToQColor(TColor c) { return QColor(ColorR(c), ColorG(c), ColorB(c)); }
TColor FromQColor(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }

// "地図ファイル (*.json)|*.json" -> "地図ファイル (*.json)"
QString QtFilter(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i];
    if (!desc.contains('(')) desc += " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    out << desc;
  }
  if (out.isEmpty()) out << filter;
  return out.join(";;");
}
}  // namespace

TDialogs& Dialogs() {
  static TQtDialogs qtDialogs;
  return gDialogs ? *gDialogs : qtDialogs;
}

void SetDialogs(TDialogs* d) { gDialogs = d; }

QString ApplyDefaultExtension(const QString& fileName, const QString& defaultExt) {
  if (fileName.isEmpty() || defaultExt.isEmpty()) return fileName;
  if (!QFileInfo(fileName).suffix().isEmpty()) return fileName;
  QString name = fileName;
  if (name.endsWith('.')) name.chop(1);
  return name + "." + defaultExt;
}

// --- Qt's dialogs ---

bool TQtDialogs::ChooseColor(QWidget* owner, TColor& color) {
  const QColor c = QColorDialog::getColor(ToQColor(color), owner);
  if (!c.isValid()) return false;
  color = FromQColor(c);
  return true;
}

bool TQtDialogs::ChooseFont(QWidget* owner, TFontChoice& font) {
  QFont start(font.Name);
  start.setPointSize(font.Size > 0 ? font.Size : 1);
  start.setBold(font.Style & fsBold);
  start.setItalic(font.Style & fsItalic);
  start.setUnderline(font.Style & fsUnderline);
  start.setStrikeOut(font.Style & fsStrikeOut);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, start, owner);
  if (!ok) return false;
  font.Name = chosen.family();
  font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : qRound(chosen.pointSizeF());
  font.Style = TFontStyles((chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
                           (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0));
  return true;
}

bool TQtDialogs::OpenFile(QWidget* owner, const QString& filter, QString& fileName) {
  const QString name = QFileDialog::getOpenFileName(owner, QString(), fileName, QtFilter(filter));
  if (name.isEmpty()) return false;
  fileName = name;
  return true;
}

bool TQtDialogs::SaveFile(QWidget* owner, const QString& filter, const QString& defaultExt,
                          QString& fileName) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(QtFilter(filter));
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
  printerIndex = int(PrinterNames().indexOf(printer.printerName()));
  return true;
}

void TQtDialogs::Information(QWidget* owner, const QString& text) {
  QMessageBox::information(owner, QStringLiteral("Tovelka"), text, QMessageBox::Ok);
}

void TQtDialogs::Error(QWidget* owner, const QString& text) {
  QMessageBox::critical(owner, QStringLiteral("Tovelka"), text, QMessageBox::Ok);
}

// --- scripted answers for tests ---

namespace {
// Takes the next prepared answer; false for "cancel" or none left.
template <typename T>
bool Take(std::deque<std::optional<T>>& q, T& out) {
  if (q.empty()) return false;
  const bool answered = q.front().has_value();
  if (answered) out = *q.front();
  q.pop_front();
  return answered;
}
}  // namespace

bool TScriptedDialogs::ChooseColor(QWidget*, TColor& color) {
  Asked << TAsked::Color;
  LastColorIn = color;
  return Take(Colors, color);
}

bool TScriptedDialogs::ChooseFont(QWidget*, TFontChoice& font) {
  Asked << TAsked::Font;
  LastFontIn = font;
  return Take(Fonts, font);
}

bool TScriptedDialogs::OpenFile(QWidget*, const QString& filter, QString& fileName) {
  Asked << TAsked::OpenFile;
  LastFilter = filter;
  return Take(OpenFiles, fileName);
}

bool TScriptedDialogs::SaveFile(QWidget*, const QString& filter, const QString& defaultExt,
                                QString& fileName) {
  Asked << TAsked::SaveFile;
  LastFilter = filter;
  LastSaveNameIn = fileName;
  QString typed;
  if (!Take(SaveFiles, typed)) return false;
  fileName = ApplyDefaultExtension(typed, defaultExt);
  return true;
}

bool TScriptedDialogs::Print(QWidget*, int& printerIndex) {
  Asked << TAsked::Print;
  return Take(Prints, printerIndex);
}

void TScriptedDialogs::Information(QWidget*, const QString& text) {
  Shown << TShown{TShown::Information, text};
}

void TScriptedDialogs::Error(QWidget*, const QString& text) { Shown << TShown{TShown::Error, text}; }
