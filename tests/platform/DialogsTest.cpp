// Qt's dialogs as the program builds them, opened without blocking on the
// offscreen screen and answered from here.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/AppPaths.h"
#include "platform/Dialogs.h"

namespace {

QCheckBox* Box(QFontDialog& d, const char* caption) {
  for (QCheckBox* b : d.findChildren<QCheckBox*>())
    if (b->text() == QString::fromUtf8(caption)) return b;
  return nullptr;
}

// An installed family with a bold style of its own, other than `not`.
QString FamilyWithBold(const QString& other) {
  for (const QString& family : QFontDatabase::families()) {
    if (family.compare(other, Qt::CaseInsensitive) == 0) continue;
    for (const QString& style : QFontDatabase::styles(family))
      if (QFontDatabase::font(family, style, 12).bold()) return family;
  }
  return QString();
}

TEST(QtDialogs, FontDialogShowsTheSubstituteAndHandsBackTheNameItWasGiven) {
  const QString shown = AppPaths::JapaneseFontFamily();
  ASSERT_FALSE(shown.isEmpty()) << "no Japanese font installed";
  const struct {
    const char* Name;
    TFontStyles Style;
  } cases[] = {
      {"MS UI Gothic", 0}, {"MS UI Gothic", fsBold | fsItalic | fsUnderline}, {"Yu Gothic UI", fsStrikeOut}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TFontChoice start{QString::fromUtf8(c.Name), 12, c.Style};
    std::unique_ptr<QFontDialog> dialog(TQtDialogs::NewFontDialog(nullptr, start));
    dialog->show();
    EXPECT_EQ(dialog->currentFont().family(), shown);
    EXPECT_EQ(dialog->currentFont().pointSize(), 12);
    dialog->accept();  // OK without touching anything
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    const TFontChoice chosen = TQtDialogs::FontChoice(*dialog, start);
    EXPECT_EQ(chosen.Name, start.Name);
    EXPECT_EQ(chosen.Size, 12);
    EXPECT_EQ(chosen.Style, start.Style);
  }
}

TEST(QtDialogs, FontDialogOffersBoldAndItalicForAFamilyWithoutThem) {
  const TFontChoice start{QStringLiteral("MS UI Gothic"), 10, 0};
  std::unique_ptr<QFontDialog> dialog(TQtDialogs::NewFontDialog(nullptr, start));
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  QCheckBox* bold = Box(*dialog, "太字");
  QCheckBox* italic = Box(*dialog, "斜体");
  ASSERT_NE(bold, nullptr);
  ASSERT_NE(italic, nullptr);
  // The Japanese font has a regular style only: the boxes stand in.
  if (!QFontDatabase::font(AppPaths::JapaneseFontFamily(), QStringLiteral("Bold"), 10).bold()) {
    EXPECT_TRUE(bold->isVisible());
    QTest::mouseClick(bold, Qt::LeftButton, {}, QPoint(10, bold->height() / 2));
    QTest::mouseClick(italic, Qt::LeftButton, {}, QPoint(10, italic->height() / 2));
    dialog->accept();
    const TFontChoice chosen = TQtDialogs::FontChoice(*dialog, start);
    EXPECT_EQ(chosen.Name, QStringLiteral("MS UI Gothic"));
    EXPECT_EQ(chosen.Style, TFontStyles(fsBold | fsItalic));
  }
}

TEST(QtDialogs, FontDialogHandsBackAnotherFamilyThatWasPicked) {
  const QString other = FamilyWithBold(AppPaths::JapaneseFontFamily());
  if (other.isEmpty()) GTEST_SKIP() << "no second font family with a bold style installed";
  const TFontChoice start{QStringLiteral("MS UI Gothic"), 10, fsBold};
  std::unique_ptr<QFontDialog> dialog(TQtDialogs::NewFontDialog(nullptr, start));
  dialog->show();
  QFont picked(other, 14);
  picked.setBold(true);
  dialog->setCurrentFont(picked);
  // The family's own bold style is offered: the stand-in box is not.
  EXPECT_FALSE(Box(*dialog, "太字")->isVisible());
  dialog->accept();
  const TFontChoice chosen = TQtDialogs::FontChoice(*dialog, start);
  EXPECT_EQ(chosen.Name, dialog->currentFont().family());
  EXPECT_NE(chosen.Name, QStringLiteral("MS UI Gothic"));
  EXPECT_EQ(chosen.Size, 14);
  EXPECT_EQ(chosen.Style, fsBold);
}

TEST(QtDialogs, OpenDialogHandsBackATypedNameThatDoesNotExist) {
  QTemporaryDir dir;
  const QString typed = dir.filePath(QStringLiteral("missing-map.json"));
  std::unique_ptr<QFileDialog> dialog(
      TQtDialogs::NewOpenDialog(nullptr, QStringLiteral("地図ファイル (*.json)|*.json"), QString()));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setDirectory(dir.path());
  dialog->show();
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("missing-map.json"));
  QTest::keyClick(edit, Qt::Key_Return);  // the Open button; no warning of its own
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  ASSERT_EQ(dialog->selectedFiles().size(), 1);
  EXPECT_EQ(dialog->selectedFiles().first(), typed);
  EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("地図ファイル (*.json)")});
}

TEST(QtDialogs, LongMessageFitsTheScreenWithTheWholeTextInItsDetails) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QString manyLines = QStringLiteral("印刷エラー（プリンターへの画像送信）\r\n");
  for (int i = 0; i < 5000; ++i) manyLines += QStringLiteral("行 %1 のエラー\n").arg(i);
  const QString oneLongLine = QString(300000, u'a');
  const QString markup = QStringLiteral("<b>x</b>") + QString(2000, u'\n');
  for (const QString& text : {manyLines, oneLongLine, markup}) {
    SCOPED_TRACE(text.left(20).toStdString());
    std::unique_ptr<QMessageBox> box(TQtDialogs::NewMessageBox(nullptr, QMessageBox::Critical, text));
    box->show();
    // The box and its OK button on the screen (Qt itself lets the frame of a
    // box with a long line reach a few pixels past a small screen's edges).
    EXPECT_LE(box->height(), screen.height());
    EXPECT_LE(box->width(), screen.width());
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(box->rect().contains(QRect(ok->mapTo(box.get(), QPoint(0, 0)), ok->size())));
    // The details hold all of it (their text box shows line breaks as LF).
    EXPECT_EQ(box->detailedText(), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_LT(box->text().size(), 1000);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
  }
  // A short text is shown as it is.
  const QString shortText = QStringLiteral("印刷エラー（印刷画像の作成）\r\n印刷画像のサイズが無効です。");
  std::unique_ptr<QMessageBox> box(TQtDialogs::NewMessageBox(nullptr, QMessageBox::Critical, shortText));
  EXPECT_EQ(box->text(), shortText);
  EXPECT_TRUE(box->detailedText().isEmpty());
}

}  // namespace
