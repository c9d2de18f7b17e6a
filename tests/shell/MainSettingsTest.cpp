// The settings panel's dialogs, radio buttons and text box, driven through
// the real controls and the scripted dialogs seam.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "MainFormAccess.h"
#include "MainWindowTest.h"
#include "MapFormAccess.h"
#include "TestUtil.h"
#include "platform/AppPaths.h"
#include "ScriptedDialogs.h"

namespace {

// Answers are queued in FDialogs before the click that opens a dialog, since the dialog takes its
// answer while the click is still being handled. The form, dialogs and temporary folder come from
// MainWindowTest.
class MainSettings : public MainWindowTest {
 protected:
  // The folder override goes in before the base SetUp so that it already holds while that runs.
  // Showing the form lays out its controls, and Click depends on their final sizes.
  void SetUp() override {
    AppPaths::SetExeDirOverride(FDir.path());  // no symbol sheet here
    MainWindowTest::SetUp();
    FForm->show();
  }
  // Undoes SetUp in reverse: the override is lifted once the base TearDown is done. Tests write
  // DrawingSettings directly, so it is reset to keep one test's values out of the next.
  void TearDown() override {
    MainWindowTest::TearDown();
    AppPaths::SetExeDirOverride(QString());
    ResetDrawingSettings();
  }

  // Clicks near the left edge, where a radio button's indicator is (its
  // label may end before the middle of the control).
  void Click(QAbstractButton* b) {
    // A null button, for instance from a caption that was not found, is reported here instead of
    // crashing below. The assertion leaves this helper only; the calling test goes on.
    ASSERT_NE(b, nullptr);
    // A radio button 20 pixels high is clicked at (8, 10); other buttons are clicked in the
    // middle.
    const QPoint at = qobject_cast<QRadioButton*>(b) ? QPoint(8, b->height() / 2) : b->rect().center();
    QTest::mouseClick(b, Qt::LeftButton, {}, at);
  }

  // Opens the map window with one selected text and returns it.
  TMapText* OpenMapWithSelectedText() {
    // MapForm() is null until StartClick has opened the window, so this comes first.
    FForm->StartClick();
    TFormMap* map = FForm->MapForm();
    // The text goes straight into the map data with only its wording and place set. Tests rely on
    // the other defaults: horizontal, and a font size of 16.
    auto* text = new TMapText;
    text->Text = QStringLiteral("駅前通り");
    text->Location = TPoint(50, 50);
    TFormMapTest::Data(*map).Texts.Add(text);
    TFormMapTest::Select(*map, text);
    return text;
  }
};

// The three colour buttons differ only in the setting they write and what
// else a confirmed choice does.
struct TColorCase {
  // Becomes the last part of the generated test name, so it must be unique and hold only letters,
  // digits or underscores.
  const char* Name;
  // Member pointers let one test body reach a different button and setting per case. They are
  // applied to the fixture's form and to DrawingSettings.
  TButton* (TFormMain::*Button)() const;
  TColor TDrawingSettings::*Setting;
  // The value of IsFilled after a confirmed choice; a cancelled one leaves it false even for the
  // fill button.
  bool ArmsFill;
};

// WithParamInterface adds just the parameter, because the test base class already comes in through
// MainSettings.
class MainSettingsColor : public MainSettings, public ::testing::WithParamInterface<TColorCase> {};

TEST_P(MainSettingsColor, ConfirmedChoiceSetsSettingAndCaptionColour) {
  const TColorCase& c = GetParam();
  // Start and answer differ, so a dialog opened with the wrong colour, or an answer that is not
  // stored, cannot go unnoticed.
  DrawingSettings.*c.Setting = 0x123456;
  FDialogs.Colors.push_back(TColor(0x0000FF));
  Click((FForm.get()->*c.Button)());
  EXPECT_EQ(FDialogs.LastColorIn, TColor(0x123456));  // the dialog starts at the current value
  EXPECT_EQ(DrawingSettings.*c.Setting, TColor(0x0000FF));
  EXPECT_EQ((FForm.get()->*c.Button)()->FontColor(), TColor(0x0000FF));
  EXPECT_EQ(DrawingSettings.IsFilled, c.ArmsFill);

  // Cancelling the next dialog changes nothing.
  Click((FForm.get()->*c.Button)());
  // No second answer was queued, and the scripted dialogs take that as a cancel. The question is
  // still recorded, which brings Asked to 2.
  EXPECT_EQ(DrawingSettings.*c.Setting, TColor(0x0000FF));
  EXPECT_EQ(DrawingSettings.IsFilled, c.ArmsFill);
  EXPECT_EQ(FDialogs.Asked.size(), 2);
}

TEST_P(MainSettingsColor, CancelledChoiceChangesNothing) {
  const TColorCase& c = GetParam();
  const TColor before = DrawingSettings.*c.Setting;
  const TColor captionBefore = (FForm.get()->*c.Button)()->FontColor();
  FDialogs.Colors.push_back(std::nullopt);
  Click((FForm.get()->*c.Button)());
  // Without this, a click that missed the button would also leave everything unchanged and the
  // test would pass.
  ASSERT_EQ(FDialogs.Asked.size(), 1);
  EXPECT_EQ(DrawingSettings.*c.Setting, before);
  EXPECT_EQ((FForm.get()->*c.Button)()->FontColor(), captionBefore);
  EXPECT_FALSE(DrawingSettings.IsFilled);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MainSettingsColor,
    ::testing::Values(
        TColorCase{"LineColor", &TFormMain::LineColorButton, &TDrawingSettings::LineColor, false},
        TColorCase{"FillColor", &TFormMain::FillColorButton, &TDrawingSettings::FillColor, true},
        TColorCase{"TextColor", &TFormMain::TextColorButton, &TDrawingSettings::TextColor, false}),
    [](const ::testing::TestParamInfo<TColorCase>& info) { return std::string(info.param.Name); });

// After the fill dialog armed the fill, line-type and drawing-method radio
// buttons disarm it; width and transparency buttons do not.
TEST_F(MainSettings, ArmedFillIsDisarmedOnlyByLineTypeAndDrawingMethod) {
  const struct {
    const char* Caption;
    bool StaysArmed;
  } cases[] = {{"太", true},      {"細", true},        {"非透過", true},  {"透過", true},
               {"私鉄線", false}, {"JR線", false},     {"縦文字", false}, {"川", false},
               {"円", false},     {"自由曲線", false}, {"直線", false}};
  // The fill is armed again in each pass, so the cases do not depend on one another for IsFilled.
  // LineType does carry over: 円, 自由曲線 and 直線 come after 川 and must leave it alone, so the order of
  // the table matters to the last check.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Caption);
    FDialogs.Colors.push_back(TColor(0x00FF00));
    Click(FForm->FillColorButton());
    ASSERT_TRUE(DrawingSettings.IsFilled);
    Click(FForm->FindRadio(QString::fromUtf8(c.Caption)));
    EXPECT_EQ(DrawingSettings.IsFilled, c.StaysArmed);
  }
  EXPECT_EQ(DrawingSettings.LineType, QStringLiteral("川"));  // the last line type clicked
}

TEST_F(MainSettings, TextControlsWithoutMapWindowOnlyChangeSettings) {
  Click(FForm->FindRadio(QStringLiteral("縦文字")));
  EXPECT_EQ(DrawingSettings.LineType, QStringLiteral("文字"));
  EXPECT_TRUE(DrawingSettings.IsVertical);
  Click(FForm->FindRadio(QStringLiteral("横文字")));
  EXPECT_FALSE(DrawingSettings.IsVertical);

  FDialogs.Colors.push_back(TColor(0x0000FF));
  Click(FForm->TextColorButton());
  FDialogs.Fonts.push_back(TFontChoice{QStringLiteral("IPAGothic"), 20, fsBold});
  Click(FForm->FindButton(QStringLiteral("文字設定")));
  EXPECT_EQ(DrawingSettings.TextColor, TColor(0x0000FF));
  EXPECT_EQ(DrawingSettings.FontName, QStringLiteral("IPAGothic"));
  EXPECT_EQ(FForm->MapForm(), nullptr);  // no map window was opened
}

TEST_F(MainSettings, OrientationRadioRestylesSelectedTextWithOneUndoStep) {
  TMapText* text = OpenMapWithSelectedText();
  TFormMap* map = FForm->MapForm();
  // Counted after the text is in place, so the difference is due to the click alone.
  const int undo = map->UndoCount();

  Click(FForm->FindRadio(QStringLiteral("縦文字")));
  EXPECT_TRUE(text->IsVertical);
  EXPECT_EQ(map->UndoCount(), undo + 1);

  map->Undo();
  // The text is fetched again from the map data, so the check does not rely on Undo keeping the
  // same object.
  ASSERT_EQ(map->Data().Texts.Count(), 1);
  EXPECT_FALSE(map->Data().Texts[0]->IsVertical);
}

TEST_F(MainSettings, TextColourReachesHiddenMapWindowButOrientationDoesNot) {
  TMapText* text = OpenMapWithSelectedText();
  FForm->MapForm()->hide();

  Click(FForm->FindRadio(QStringLiteral("縦文字")));
  // The click still stored IsVertical in DrawingSettings. That is why the colour change below,
  // which applies the settings together, turns the text vertical.
  EXPECT_FALSE(text->IsVertical);  // only a visible map window is told

  FDialogs.Colors.push_back(TColor(0x00FF00));
  Click(FForm->TextColorButton());
  EXPECT_EQ(text->TextColor, TColor(0x00FF00));
  EXPECT_TRUE(text->IsVertical);  // restyled from the settings as a whole
}

// Halves round to the even number: 10.5 becomes 10 but 11.5 becomes 12. Confirming stores the
// whole number from the dialog, so a setting of 10.5 ends as 10.0.
TEST_F(MainSettings, FontDialogStartsAtRoundedSizeAndStoresChoice) {
  const struct {
    float Size;
    int Shown;
  } cases[] = {{10.5f, 10}, {11.5f, 12}, {16.0f, 16}, {9.4f, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Size);
    DrawingSettings.FontSize = c.Size;
    DrawingSettings.TextStyle = fsItalic;
    FDialogs.Fonts.push_back(TFontChoice{QStringLiteral("IPAGothic"), c.Shown, fsBold | fsUnderline});
    Click(FForm->FindButton(QStringLiteral("文字設定")));
    EXPECT_EQ(FDialogs.LastFontIn.Size, c.Shown);
    EXPECT_EQ(FDialogs.LastFontIn.Name, QStringLiteral("MS UI Gothic"));
    EXPECT_EQ(FDialogs.LastFontIn.Style, fsItalic);
    EXPECT_EQ(DrawingSettings.FontSize, float(c.Shown));
    EXPECT_EQ(DrawingSettings.FontName, QStringLiteral("IPAGothic"));
    EXPECT_EQ(DrawingSettings.TextStyle, TFontStyles(fsBold | fsUnderline));
    // The next pass again expects the dialog to start at this font name; size and style are set
    // afresh at the top of the loop.
    DrawingSettings.FontName = QStringLiteral("MS UI Gothic");
  }
}

TEST_F(MainSettings, CancelledFontDialogChangesNothing) {
  // The dialog would show 10 for this size, so the check below also catches a rounded value
  // written back despite the cancel.
  DrawingSettings.FontSize = 10.5f;
  TMapText* text = OpenMapWithSelectedText();
  const int undo = FForm->MapForm()->UndoCount();
  FDialogs.Fonts.push_back(std::nullopt);
  Click(FForm->FindButton(QStringLiteral("文字設定")));
  EXPECT_EQ(DrawingSettings.FontSize, 10.5f);
  EXPECT_EQ(DrawingSettings.FontName, QStringLiteral("MS UI Gothic"));
  EXPECT_EQ(FForm->MapForm()->UndoCount(), undo);
  EXPECT_EQ(text->FontSize, 16.0f);
}

TEST_F(MainSettings, ConfirmedFontRestylesSelectedText) {
  TMapText* text = OpenMapWithSelectedText();
  FDialogs.Fonts.push_back(TFontChoice{QStringLiteral("IPAGothic"), 24, fsBold});
  Click(FForm->FindButton(QStringLiteral("文字設定")));
  EXPECT_EQ(text->FontName, QStringLiteral("IPAGothic"));
  EXPECT_EQ(text->FontSize, 24.0f);
  EXPECT_EQ(text->TextStyle, fsBold);
}

TEST_F(MainSettings, TypedTextBecomesTextSettingOnEveryChange) {
  QLineEdit* edit = FForm->TextInput();
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("abc"));
  EXPECT_EQ(DrawingSettings.Text, QStringLiteral("abc"));
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(DrawingSettings.Text, QStringLiteral("ab"));
  // Text set by the program, without any key press, must reach the setting too.
  edit->setText(QStringLiteral("駅前"));
  EXPECT_EQ(DrawingSettings.Text, QStringLiteral("駅前"));
  edit->clear();
  EXPECT_EQ(DrawingSettings.Text, QString());
}

}  // namespace
