/*
 * Builds the tool window with its small controls and governs the life of the single map window.
 * Controls report through callbacks and signals to handlers of TFormMain, and the start-up radio
 * buttons already do so while the window is being built. FMapForm is the shared state: StartClick
 * fills it, while DiscardMapForm and MapFormClose empty it, and the commands here test it for null
 * before they use it. The recovery keeper reads the map through the same pointer, so it is told of
 * an ending map before the pointer is cleared.
 */
#include "MainForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSpinBox>
#include <QToolTip>

#include "RecoveryKeeper.h"
#include "ToolRadios.h"
#include "WindowPlace.h"
#include "editor/MapForm.h"
#include "model/MapRecovery.h"
#include "model/MapSettings.h"
#include "model/MapVocabulary.h"
#include "model/SymbolSheet.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/QtColor.h"

namespace {
// The palette entry alone would not show on a plain child widget, which lets its parent's
// background through; autoFillBackground makes it paint its own.
void SetBackground(QWidget* w, TColor color) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, ToQColor(color));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}
}  // namespace

// --- small controls ---

TRadioButton::TRadioButton(const QString& caption, int tag, QWidget* parent)
    : QRadioButton(caption, parent), FTag(tag) {
  // The radio buttons of one parent form one exclusive group: a click on the
  // checked one keeps it checked.
  auto* group = parent->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly);
  // The first radio button of a parent creates the group and later ones find it. It is a child of
  // that parent and is destroyed with it.
  if (!group) group = new QButtonGroup(parent);
  group->addButton(this);
  // Qt emits clicked for a user's click but not for setChecked, so SetChecked has to call OnClick
  // itself and the handler does not run twice.
  connect(this, &QRadioButton::clicked, this, [this] {
    if (OnClick) OnClick(this);
  });
}

bool TRadioButton::hitButton(const QPoint& pos) const {
  // The whole control is the target, not only the indicator and caption.
  return rect().contains(pos);
}

void TRadioButton::SetChecked(bool checked) {
  // No change means no handler: checking a button that is already checked from code does nothing,
  // whereas a user's click on it does run OnClick.
  if (checked == isChecked()) return;
  setChecked(checked);
  if (checked && OnClick) OnClick(this);
}

void TButton::SetFontColor(TColor color) {
  FFontColor = color;
  QPalette pal = palette();
  pal.setColor(QPalette::ButtonText, ToQColor(color));
  setPalette(pal);
}

TImage::TImage(QWidget* parent) : QLabel(parent) {
  setScaledContents(true);  // stretched, aspect ratio not kept
  setCursor(Qt::PointingHandCursor);
}

// The unscaled bitmap is kept for Picture(); the pixmap made from it is what the label stretches.
// An empty bitmap clears the label, so no earlier picture stays visible.
void TImage::SetPicture(const TBitmap& picture) {
  FPicture = picture;
  if (picture.Empty())
    clear();
  else
    setPixmap(QPixmap::fromImage(picture.Image()));
}

void TImage::mousePressEvent(QMouseEvent* event) {
  // The position is in the control's own pixels, not the picture's: with the picture stretched,
  // the receiver has to work out the cell from the control's size.
  const QPoint p = event->position().toPoint();
  if (OnMouseDown) OnMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

bool TImage::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && OnHint) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = OnHint(help->pos().x(), help->pos().y());
    // An empty text takes down a tip still showing from a neighbouring cell.
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), text, this);
    // Handled even without a text, so QLabel's own tooltip handling is not reached while OnHint is
    // set.
    return true;
  }
  return QLabel::event(event);
}

// --- the tool window ---

TFormMain::TFormMain(QWidget* owner) : QMainWindow(owner) {
  setWindowTitle(QStringLiteral("Tovelka"));
  SetBackground(this, 0xF0F0F0);  // button face
  FRecovery = new TRecoveryKeeper(this);
  FRecovery->Folder = MapRecovery::Folder();
  // Null tells the keeper that there is nothing to keep: no map window, or one without unsaved
  // changes. The data stays owned by the map window, so the pointer is good only while that window
  // lives.
  FRecovery->Document = [this]() -> const TMapData* {
    return FMapForm && FMapForm->IsModified() ? &FMapForm->Data() : nullptr;
  };
  FRecovery->OnFailure = [this](const QString& message) { Dialogs().Notice(this, message); };
  BuildControls();
  // Set after BuildControls, because the radio buttons checked there run their handlers during the
  // build. The setValue below also runs LineWidthChange if the box holds anything but 1.
  DrawingSettings.LineType = LineTypes::Plain;
  DrawingSettings.LineWidth = 1.0f;
  FLineWidth->setValue(1);
  FSelectedSymbol = TBitmap();
}

TFormMain::~TFormMain() {
  // The map window is owned by this window and goes with it.
  DiscardMapForm();
}

void TFormMain::DiscardMapForm() {
  if (!FMapForm) return;
  // Must come before the delete, since the keeper's Document reads the map through FMapForm.
  // Clearing the pointer afterwards makes a second call harmless: the destructor calls this again
  // after closeEvent has done so.
  FRecovery->Discard();
  delete FMapForm;
  FMapForm = nullptr;
}

void TFormMain::AddButton(QWidget* parent, const QString& caption, int left, int top, int width, int height,
                          void (TFormMain::*handler)()) {
  // The parent owns the button and no pointer is kept here; FindButton can still reach it by its
  // caption.
  auto* b = new TButton(caption, parent);
  b->setGeometry(left, top, width, height);
  connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
}

TRadioButton* TFormMain::AddRadioButton(QGroupBox* parent, const TToolRadio& radio) {
  auto* r = new TRadioButton(QString::fromUtf16(radio.Caption), radio.Tag, parent);
  r->setGeometry(radio.Left, radio.Top, radio.Width, ToolRadioHeight);
  r->OnClick = [this](TRadioButton* sender) { RadioClick(sender); };
  return r;
}

void TFormMain::AddRadioButtons(QGroupBox* parent, TRadioGroup group) {
  // All of the group first, then the one checked at start-up runs its handler.
  QList<TRadioButton*> checked;
  for (const TToolRadio& radio : ToolRadios())
    if (radio.Group == group) {
      TRadioButton* r = AddRadioButton(parent, radio);
      if (radio.Checked) checked << r;
    }
  // A group with no entry marked as checked runs no handler. If two were marked, both handlers
  // would run in table order and the last button would stay checked.
  for (TRadioButton* r : checked) r->SetChecked(true);
}

// The order of creation matters: AddRadioButtons runs RadioClick at once for a button checked at
// start-up, when the fields created further down are still null. FLineWidth is therefore made
// before the line width buttons.
void TFormMain::BuildControls() {
  QFont font(QStringLiteral("Yu Gothic UI"));
  font.setPointSize(10);
  setFont(font);

  FMenu = new QMenuBar(this);
  setMenuBar(FMenu);
  QAction* print = FMenu->addAction(QStringLiteral("印刷"));
  connect(print, &QAction::triggered, this, [this] { PrintMapClick(); });
  QAction* copy = FMenu->addAction(QStringLiteral("クリップボード"));
  connect(copy, &QAction::triggered, this, [this] { CopyMapClick(); });
  QAction* recover = FMenu->addAction(QStringLiteral("復元…"));
  connect(recover, &QAction::triggered, this, [this] { RecoverMapClick(); });
  // Added beside the two: the map drawn again at a file's or the paper's scale.
  connect(FMenu->addAction(QStringLiteral("書き出し…")), &QAction::triggered, this, [this] { ExportMapClick(); });
  connect(FMenu->addAction(QStringLiteral("用紙に印刷…")), &QAction::triggered, this, [this] { PrintPaperClick(); });
  BuildTraceMenu();

  // Every control sits at its place in this client area, which is large
  // enough for the lowest group box (bottom at 631).
  FClient = new QWidget(this);
  FClient->setFixedSize(809, 640);
  setCentralWidget(FClient);

  // 1-5: command panel.
  auto* commands = new QFrame(FClient);
  commands->setGeometry(12, 35, 154, 399);
  SetBackground(commands, 0xC0FFC0);
  AddButton(commands, QStringLiteral("始める"), 19, 18, 110, 34, &TFormMain::StartClick);
  AddButton(commands, QStringLiteral("開く"), 19, 82, 110, 34, &TFormMain::OpenMapClick);
  AddButton(commands, QStringLiteral("保　存"), 19, 166, 110, 37, &TFormMain::SaveMapClick);
  AddButton(commands, QStringLiteral("終　了"), 19, 333, 108, 37, &TFormMain::ExitClick);
  const auto commandButtons = commands->findChildren<TButton*>(QString(), Qt::FindDirectChildrenOnly);
  for (int i = 0; i < 3 && i < commandButtons.size(); ++i) commandButtons[i]->SetFontColor(0x800000);

  // 6-12: line width group.
  auto* widthGroup = new QGroupBox(QStringLiteral("線幅"), FClient);
  widthGroup->setGeometry(217, 40, 144, 405);
  SetBackground(widthGroup, 0xC0FFC0);
  FLineWidth = new QSpinBox(widthGroup);
  FLineWidth->setGeometry(82, 27, 49, 27);
  FLineWidth->setRange(1, 100);
  // Set before the connect below, so this first value does not run LineWidthChange.
  FLineWidth->setValue(10);
  connect(FLineWidth, qOverload<int>(&QSpinBox::valueChanged), this, [this] { LineWidthChange(); });
  AddRadioButtons(widthGroup, TRadioGroup::LineWidth);
  FLineColor = new TButton(QStringLiteral("線の色"), widthGroup);
  FLineColor->setGeometry(23, 77, 98, 36);
  FLineColor->SetFontColor(0xC0C0FF);
  connect(FLineColor, &QPushButton::clicked, this, [this] { LineColorClick(); });
  // Nested in the width group box, yet exclusive on its own: a radio button looks for its button
  // group among its parent's direct children only, so choosing a line type leaves the chosen width
  // checked.
  FRadioLine = new QGroupBox(QStringLiteral("線種"), widthGroup);
  FRadioLine->setGeometry(18, 113, 108, 298);
  AddRadioButtons(FRadioLine, TRadioGroup::LineType);

  // 13-14: drawing method.
  FRadioDraw = new QGroupBox(QStringLiteral("描画方法"), FClient);
  FRadioDraw->setGeometry(217, 447, 144, 184);
  SetBackground(FRadioDraw, 0xC0FFC0);
  AddRadioButtons(FRadioDraw, TRadioGroup::DrawMode);

  // 15-21: palette panel.
  auto* palettePanel = new QFrame(FClient);
  palettePanel->setGeometry(409, 40, 198, 420);
  SetBackground(palettePanel, 0xC0FFC0);
  FRadioTransparency = new QGroupBox(QStringLiteral("背景プロパティ"), palettePanel);
  FRadioTransparency->setGeometry(28, 16, 147, 60);
  SetBackground(FRadioTransparency, 0xFFFF00);
  AddRadioButtons(FRadioTransparency, TRadioGroup::Transparency);
  FPalette = new TImage(palettePanel);
  FPalette->setGeometry(28, 88, 140, 306);
  // FPalette must exist by now, as the sheet's picture is put straight into it.
  LoadSymbolSheet();
  FPalette->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
    PaletteMouseDown(b, m, x, y);
  };
  FPalette->OnHint = [this](int x, int y) { return PaletteHint(x, y); };
  FPalettePrevButton = new TButton(QStringLiteral("◀"), palettePanel);
  FPalettePrevButton->setGeometry(46, 397, 34, 22);
  // Both page buttons share PalettePageClick, which is given the button pressed; the tags -1 and 1
  // tell them apart.
  FPalettePrevButton->Tag = -1;
  connect(FPalettePrevButton, &QPushButton::clicked, this, [this] { PalettePageClick(FPalettePrevButton); });
  FPalettePageLabel = new QLabel(palettePanel);
  FPalettePageLabel->setGeometry(82, 399, 34, 18);
  FPalettePageLabel->setAlignment(Qt::AlignCenter);
  FPaletteNextButton = new TButton(QStringLiteral("▶"), palettePanel);
  FPaletteNextButton->setGeometry(118, 397, 34, 22);
  FPaletteNextButton->Tag = 1;
  connect(FPaletteNextButton, &QPushButton::clicked, this, [this] { PalettePageClick(FPaletteNextButton); });
  // Called last in this panel, once the sheet is loaded and the label and both buttons exist.
  ShowPalettePage();

  // 22-29: text panel.
  auto* textPanel = new QFrame(FClient);
  textPanel->setGeometry(637, 40, 160, 420);
  SetBackground(textPanel, 0xC0FFC0);
  auto* textLabel = new QLabel(QStringLiteral("文字入力"), textPanel);
  textLabel->setGeometry(20, 11, 90, 22);
  FTextInput = new QLineEdit(textPanel);
  FTextInput->setGeometry(17, 34, 125, 27);
  connect(FTextInput, &QLineEdit::textChanged, this, [this] { TextInputChange(); });
  AddButton(textPanel, QStringLiteral("文字設定"), 35, 100, 98, 39, &TFormMain::FontClick);
  FTextColor = new TButton(QStringLiteral("文字色"), textPanel);
  FTextColor->setGeometry(35, 183, 98, 39);
  connect(FTextColor, &QPushButton::clicked, this, [this] { TextColorClick(); });
  FFillColor = new TButton(QStringLiteral("図形塗り"), textPanel);
  FFillColor->setGeometry(35, 259, 98, 31);
  connect(FFillColor, &QPushButton::clicked, this, [this] { FillColorClick(); });
  AddButton(textPanel, QStringLiteral("UNDO"), 17, 338, 48, 51, &TFormMain::UndoClick);
  AddButton(textPanel, QStringLiteral("REDO"), 85, 338, 57, 51, &TFormMain::RedoClick);

  // Fixed size: the client area plus the menu bar.
  adjustSize();
  setFixedSize(sizeHint());
  // Changing the flags hides a window that is already visible, so this belongs here, before the
  // first show.
  setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint) &
                 ~Qt::WindowMaximizeButtonHint);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    // On an available area of 1920 by 1040 at (0, 0) the centre is (959, 519); a window of 809 by
    // 662 takes off 404 and 331 and lands at (555, 188).
    move(avail.center() - QPoint(width() / 2, height() / 2));
  }
}

void TFormMain::LoadSymbolSheet() {
  const SymbolSheet::TSheet sheet = SymbolSheet::FindAndLoad(AppPaths::ExeDir());
  FPaletteRows = sheet.Rows;
  FPaletteBitmap = sheet.Bitmap;
  FPaletteLabel = sheet.Label;
  if (!FPaletteBitmap.Empty()) FPalette->SetPicture(FPaletteBitmap);
  // Tested apart from the bitmap, so a sheet can bring both a picture and a message. After the
  // message the window is still built, if need be with an empty palette.
  if (!sheet.Error.isEmpty()) Dialogs().Error(this, sheet.Error);
}

// Searches nested group boxes too and returns the first match, so a caption used in two groups
// finds only one of them; null if there is none.
TRadioButton* TFormMain::FindRadio(const QString& caption) const {
  for (TRadioButton* r : findChildren<TRadioButton*>())
    if (r->text() == caption) return r;
  return nullptr;
}

TButton* TFormMain::FindButton(const QString& caption) const {
  for (TButton* b : findChildren<TButton*>())
    if (b->text() == caption) return b;
  return nullptr;
}

void TFormMain::StartClick() {
  if (FMapForm) {
    // Only the minimized bit is cleared, so a window that was maximized before comes back
    // maximized; show() alone would leave it minimized.
    if (FMapForm->windowState() & Qt::WindowMinimized)
      FMapForm->setWindowState(FMapForm->windowState() & ~Qt::WindowMinimized);
    FMapForm->show();
    FMapForm->raise();
    FMapForm->activateWindow();
    FMapForm->setFocus();
    return;
  }
  // From here on FMapForm is set, which OpenMapFile relies on when it calls this method before
  // loading its data.
  FMapForm = new TFormMap(nullptr);
  FMapForm->OnChange = [this] { FRecovery->Changed(); };
  // Bound: the map window is no larger than the desktop, so its back buffer
  // and the images made from it (clipboard, print) stay within the screens'
  // size times their pixel ratio.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    FMapForm->setMaximumSize(screen->virtualSize().expandedTo(QSize(1, 1)));
  FMapForm->OnClose = [this](TFormMap* sender, TCloseAction& action) { MapFormClose(sender, action); };
  // Beside the tool window, or where it was last in this run.
  if (!FMapPlace) {
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
      FMapPlace = PlaceBeside(frameGeometry(), FMapForm->frameGeometry().size(), screen->availableGeometry());
  }
  // Still empty only if no screen was found; the window system then chooses the place.
  if (FMapPlace) FMapForm->move(*FMapPlace);
  FMapForm->show();
  FMapForm->raise();
}

void TFormMain::MapFormClose(TFormMap* sender, TCloseAction& action) {
  if (sender) FMapPlace = sender->pos();  // it opens there again
  // Done while FMapForm still points to the map, for the same reason as in DiscardMapForm.
  if (sender == FMapForm) FRecovery->Discard();
  // Unlike DiscardMapForm, this deletes nothing: the window is still in the middle of closing, so
  // the answer is Free and only the pointer is dropped.
  action = TCloseAction::Free;
  FMapForm = nullptr;
}

// Goes through closeEvent, so this button and the title bar's close button end the program the
// same way.
void TFormMain::ExitClick() { close(); }

void TFormMain::closeEvent(QCloseEvent* event) {
  // Closing the main form ends the program; the map window goes with it.
  DiscardMapForm();
  QMainWindow::closeEvent(event);
}

void TFormMain::UndoClick() {
  // Without a map window there is nothing to undo and the press is ignored.
  if (FMapForm) FMapForm->Undo();
}

void TFormMain::RedoClick() {
  if (FMapForm) FMapForm->Redo();
}
