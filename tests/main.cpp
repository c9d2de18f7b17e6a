#include <gtest/gtest.h>

#include <QApplication>

#include "platform/AppPaths.h"

int main(int argc, char** argv) {
  // Headless whatever the environment says.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppPaths::InstallFontSubstitutes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
