#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "platform/AppPaths.h"

int main(int argc, char** argv) {
  // Headless whatever the environment says.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppPaths::InstallFontSubstitutes();
  // Files the program keeps for the user (recovery copies) go to a test folder.
  QStandardPaths::setTestModeEnabled(true);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
